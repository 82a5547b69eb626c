/*
 * What the pointer suites share: the recorder that stands in for a canvas's pointer writer (each
 * call appended to a log, the real pointer never touched) and the focus changes a view is told
 * of directly, with the window's focus widget left as it is.
 */
#pragma once

#include <memory>
#include <vector>

class QWidget;

namespace app {

class TerminalCanvas;

namespace verification {

// The writer's calls in order: true hid the pointer, false showed it again.
using PointerLog = std::vector<bool>;

// Installs the recorder as the canvas's pointer writer; the log is shared with it, so it stays
// valid for as long as either holds it.
std::shared_ptr<PointerLog> recordPointerWrites(TerminalCanvas &canvas);

// The latest recorded call was `hidden`; false for an empty log.
bool lastWriteWas(const PointerLog &log, bool hidden);

// A focus-out, then a focus-in, sent to the widget itself for a reason other than the window's
// activation.
void sendFocusOut(QWidget &widget);
void sendFocusIn(QWidget &widget);

} // namespace verification
} // namespace app
