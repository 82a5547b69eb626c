/*
 * selectionChecks: the default self-test's selection, clipboard and mouse-report group. Four
 * sessions take the current terminal window in turn: a childless one with fed text (block and
 * Alt-reversed drags, auto-copy, Super+C, a double click, the context menu), two shells that
 * print the bytes a Super+V paste gave them (controls filtered, then kept) and a shell that
 * turns mouse reporting on and prints the right button's reports. Every input is synthetic
 * native input (synthetic_input.h); copies land in the group's own list, never on the system
 * clipboard. Seventeen checks; a missing view or a failed launch throws and ends the group.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/check.h"

#include <QRectF>

#include <string>
#include <vector>

namespace app {

class AppModel;

namespace verification {

Task<> selectionChecks(AppModel &model, const Check &check);

// What the line printed before a failing auto-copy check shows.
struct SelectionDiagnostic {
    std::vector<std::string> copied;
    std::string selected;
    QRectF canvas;
    std::string fontName; // PostScript name
    double fontSize = 0;
    bool key = false;
    bool active = false;
    bool hidden = false;
    bool first = false; // the window's focus is the terminal view
};

// "SELECTION DIAGNOSTIC copied=[\"bc\\nvw\"] selected=\"…\" canvas=(0.0, 0.0, 800.0, 600.0)
// font=DejaVuSansMono size=14.0 key=true active=true hidden=false first=true"
std::string selectionDiagnosticLine(const SelectionDiagnostic &diagnostic);

} // namespace verification
} // namespace app
