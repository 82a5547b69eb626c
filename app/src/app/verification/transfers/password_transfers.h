/*
 * The password-authenticated transfer checks against the driver's password-only loopback
 * account through the real copy helper: a download whose blank user name is asked for natively
 * (the login, then the password, both typed into the transfer window's sheet) replaces its
 * destination; a download whose password sheet is cancelled ends as a cancellation and leaves
 * its destination alone; neither shows the password in the terminal or the event log, and every
 * field is empty after each answer. Then Cancel Transfer during a partial download
 * (cancelled_partial_download.h). The transfer snapshot suite runs them for "transfers-auth".
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

namespace app {

class AppModel;

namespace verification {

// Returns after the last PASS line with every terminal window's session stopped (the windows
// stay open); throws the first failure, as kit::ProfileError with its sentence or the file
// system's and the fixture file's own errors. The password is never part of a sentence.
// `sleep` replaces the pauses in tests.
Task<> transferAuthenticationChecks(AppModel &model, WaitSleep sleep = {});

} // namespace verification
} // namespace app
