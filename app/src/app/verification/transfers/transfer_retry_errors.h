/*
 * The retry-error suite behind "transfer-retry-errors": Restart Session on a finished upload
 * window whose upload can no longer start (its source moved away, its key moved away, a folder
 * in place of its source) keeps the window's session, output and request, writes one "Transfer
 * could not start:" line each to its terminal and event log, starts no helper and leaves the
 * closed File Transfer window closed; once the causes are gone, Restart runs the captured
 * request again past a decoy draft. Between the two, the window in both appearances:
 * transfer-retry-light.png, transfer-retry-dark.png.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

#include <string>

namespace app {

class AppModel;

namespace verification {

// The suite short of its end; `sleep` replaces the pauses in tests. Returns after the last PASS
// line with every terminal window's session stopped; throws the first failure as
// kit::ProfileError, or the file system's and the fixture file's own errors.
Task<> runTransferRetryErrorSnapshots(AppModel &model, std::string directory, WaitSleep sleep = {});

} // namespace verification
} // namespace app
