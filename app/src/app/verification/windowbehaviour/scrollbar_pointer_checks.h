/*
 * The "left-scrollbar" self-test's pointer phase: a raw python3 fixture that compares the SGR
 * mouse reports of one click with the scrollbar on the left and on the right, then a double-click
 * selection and the composition overlay's geometry on both sides, with the clipboard counted.
 */
#pragma once

#include "app/tasks/task.h"

#include "kit/records/terminal_options.h"

#include <string>

namespace app {

class AppModel;

namespace verification {

// The fixture's script: mouse reporting on in SGR form, "SCROLL_MOUSE_READY", then the 36 bytes
// of expectedScrollbarMouseReports() read and judged ("SCROLL_MOUSE_OK"), reporting off, a
// cleared screen showing "SELECT_LEFT_RIGHT" and "SELECT_READY", and a 20 s sleep.
const std::string &scrollbarMouseScript();
// A press and a release of button 0 at column 4, row 3 (from 1), once for each side.
const std::string &expectedScrollbarMouseReports();

// The phase on a fixture session with `options` (the scrollbar profile's) and 256 lines of
// scrollback, ended with its window closed and its PASS line; a failed check throws
// kit::ProfileError.
Task<> scrollbarPointerChecks(AppModel &model, kit::TerminalOptions options);

} // namespace verification
} // namespace app
