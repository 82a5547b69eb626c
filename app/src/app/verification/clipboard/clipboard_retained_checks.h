/*
 * The retained-session checks of the clipboard-shortcut scenario: the choice an Open captured
 * stays with a session that fails at once (a serial device that does not exist), and on an
 * ended session the copy key still copies, the paste key does nothing, and marked text keeps
 * the clipboard keys from being taken at all.
 */
#pragma once

#include "app/tasks/task.h"

namespace app {

class AppModel;

namespace verification {

// `insertMode` picks the Insert-key choice and keys (Control-Insert, Shift-Insert) in place of
// Ctrl+Shift+C/V. Prints its two PASS lines; throws ProfileError at the first failed check, an
// application error as it comes. The last window shows the ended fixture with its recording
// clipboard still in place.
Task<> clipboardRetainedChecks(AppModel &model, bool insertMode);

} // namespace verification
} // namespace app
