/*
 * The SFTP resume suite behind "sftp-resume": keep-partial transfers against the loopback server,
 * steered by its "pace" and "drop" control files. A download cut by the server keeps a private
 * partial and Restart resumes it; a stopped upload keeps its remote partial, its resume is
 * refused over an altered remote prefix and goes on over the restored one; a download's resume is
 * refused once the remote source changed; closing a window drops its stage and record. Then the
 * File Transfer window with keep-partial on, in both appearances and directions:
 * sftp-resume-upload-light.png, sftp-resume-download-light.png, sftp-resume-upload-dark.png,
 * sftp-resume-download-dark.png.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

#include <string>

namespace app {

class AppModel;

namespace verification {

// The suite short of its end; `sleep` replaces the pauses in tests. Throws the first failure as
// kit::ProfileError (a phase's failure with its PASS sentence), or the file system's and the
// fixture file's own errors. The transfer windows are left running as they are.
Task<> runSFTPResumeChecks(AppModel &model, std::string directory, WaitSleep sleep = {});

} // namespace verification
} // namespace app
