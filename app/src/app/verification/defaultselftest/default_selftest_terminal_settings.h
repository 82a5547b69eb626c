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
#include "app/verification/core/check.h"
#include "app/verification/defaultselftest/default_selftest_first_phase.h"

#include "kit/records/connection_profile.h"

#include <string>

namespace app {

class AppModel;

namespace verification {

// The "Configured session": `profile` with every setting the steps change, logging all output
// to `logPath`.
kit::ConnectionProfile configuredProfile(kit::ConnectionProfile profile, const std::string &logPath);

// The current window's view draws in the installed regular face that "Menlo-Regular" names
// here, at 18 pixels.
bool rendersSavedFont(const AppModel &model);

// Throws kit::ProfileError "Saved terminal settings missing" when the saved profile is not read
// back, and what saving throws.
Task<> terminalSettingsChecks(AppModel &model, const Check &check, const PtyTest &pty);

} // namespace verification
} // namespace app
