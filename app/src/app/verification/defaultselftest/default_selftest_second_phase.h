/*
 * The default self-test's second phase: its own fixture steps, which sit between the check
 * groups (default_selftest.h holds the order). They drive real children on pseudo-terminals,
 * sessions and the current terminal window: session logs flushed on a normal exit in printable
 * and raw mode; the Local Terminal taking the draft's options and logging and keeping them
 * across Restart; the saved font; a log path that cannot be written refusing the connection;
 * the cursor blinking on its timer while another session pumps; CP1252 in both directions; and
 * the byte Backspace sends. Each reads the "Configured session" that the first phase saved.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/check.h"

namespace app {

class AppModel;

namespace verification {

// The log fixtures, the Local Terminal with its logging across Restart, and the saved font.
// Throws kit::ProfileError when no "Configured session" is saved, when a log fixture's log
// cannot be started or read back (an existing pty-1.log or pty-2.log is refused), and what a
// launch throws.
Task<> sessionLogSteps(AppModel &model, const Check &check);

// The refused log path, the cursor timer and the CP1252 fixture. Throws kit::ProfileError
// "No cursor fixture view" or "No encoding fixture view", and what a launch throws.
Task<> logPathCursorEncodingSteps(AppModel &model, const Check &check);

// Backspace with bksp_is_delete off, then on. Throws kit::ProfileError "No keyboard fixture
// view", and what a launch throws.
Task<> backspaceSteps(AppModel &model, const Check &check);

} // namespace verification
} // namespace app
