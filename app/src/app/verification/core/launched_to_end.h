/*
 * launchedToEnd: a profile connected as a new terminal window and its session waited for until
 * it logged in, printed its marker and ended, for the scenarios that then read what the session
 * logged.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

#include "kit/records/connection_profile.h"

#include <string>

namespace app {
class AppModel;
class TerminalWindowController;
} // namespace app

namespace app::verification {

// Throws kit::ProfileError(failed) unless the connect succeeded and left a current window, then
// sshSessionWait's errors; answers that window.
Task<TerminalWindowController *> launchedToEnd(AppModel &model, kit::ConnectionProfile profile,
                                               std::string marker, std::string failed, WaitSleep sleep = {});

} // namespace app::verification
