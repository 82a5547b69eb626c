/*
 * The SFTP console suite behind "sftp-console" and "sftp-console-retry": a console of the
 * loopback profile in a terminal window, driven by typed commands. The full mode makes a folder,
 * puts and gets a binary file byte for byte, survives a failing get and captures the window in
 * both appearances (sftp-console-light.png, sftp-console-dark.png); both modes then quit (the
 * full one after a refused second connection target), Restart the console past a decoy draft
 * and Disconnect it, with no host key stored.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

#include <string>

namespace app {

class AppModel;

namespace verification {

// The suite short of its end: `suite` is the variable's value, choosing the mode; `sleep`
// replaces the pauses in tests. Returns after the last PASS line with every terminal window's
// session stopped; throws the first failure as kit::ProfileError, or the file system's and the
// fixture file's own errors.
Task<> runSFTPConsoleSnapshots(AppModel &model, std::string directory, std::string suite,
                               WaitSleep sleep = {});

} // namespace verification
} // namespace app
