/*
 * The plain SFTP transfer checks against the loopback fixture through the real copy helper: an
 * upload under an awkward name, a download over an existing file, its Restart after unrelated
 * draft edits, a missing remote file, a host-key Cancel and a Disconnect while the host-key
 * sheet waits, one "PASS " line each. The transfer snapshot suite runs them for "transfers".
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

namespace app {

class AppModel;

namespace verification {

// Returns after the last PASS line with every terminal window's session stopped (the windows
// stay open); throws the first failure, as kit::ProfileError with its sentence or the file
// system's and the fixture file's own errors. `sleep` replaces the pauses in tests.
Task<> transferChecks(AppModel &model, WaitSleep sleep = {});

} // namespace verification
} // namespace app
