/*
 * The second half of the default self-test's first phase: the application's font size and
 * Alt-as-Meta reaching a live terminal view, a session put into the current window keeping its
 * size, the close-on-exit policies on a connection that ends at once (a serial line that does
 * not exist), Open saving nothing, a profile saved with non-default terminal, font, logging,
 * character-set, colour and title settings reaching the opened session, and Restart Session
 * starting it again with the profile's own settings despite unsaved edits of the draft.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/check.h"
#include "app/verification/default_selftest_first_phase.h"

namespace app {

class AppModel;

namespace verification {

// Throws kit::ProfileError "Saved terminal settings missing" when the saved profile is not read
// back, and what saving throws.
Task<> terminalSettingsChecks(AppModel &model, const Check &check, const PtyTest &pty);

} // namespace verification
} // namespace app
