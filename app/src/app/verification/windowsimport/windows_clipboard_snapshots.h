/*
 * The "windows-clipboard" suite (its entry in core/suite_entries.h) and the native input check
 * it runs after each Copy page: an imported session's Insert and Control-Shift clipboard choices
 * driven by the four chords as key presses into a raw od child, the system clipboard's writes and
 * reads counted and the pasted bytes compared exactly.
 */
#pragma once

#include "app/tasks/task.h"

#include "kit/records/terminal_options.h"

#include <string>

namespace app {

class AppModel;

namespace verification {

// "Clipboard targets.reg" as the suite writes it first: "Clipboard migration", Default Settings,
// "Selection target" and the invalid "Invalid target".
std::string clipboardTargetsExport();

// A session with these options on a raw od child, shown in the current terminal window (a new
// one when there is none): the word "WINDOWS_COPY" selected and copied with Control-Shift-C,
// selected again, then Control-Insert, Control-Shift-V and Shift-Insert. Prints the PASS line
// with the choices' label; throws kit::ProfileError with the failure's sentence, or the launch's
// error unchanged. The session stays in its window.
Task<> windowsClipboardInput(AppModel &model, kit::TerminalOptions options);

} // namespace verification
} // namespace app
