/*
 * The literal-name download suite behind "wildcard-downloads": a remote tree whose names hold
 * wildcards, brackets, backslashes, shell characters, "κ" and a combining mark, with decoys
 * beside it that those names would select as patterns, downloaded through the File Transfer
 * window as one file, a batch of two and a whole folder into targets whose names hold the same
 * characters. Each case checks the bytes, the private modes and that only the named entries
 * arrived, then captures the window: literal-wildcard-<case>-light.png and -dark.png. At the
 * end the sources and decoys are unchanged, no stage is left, no host key is trusted for good
 * and the private agent never ran.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

#include <string>

namespace app {

class AppModel;

namespace verification {

// The suite short of its end: `sleep` replaces the pauses in tests. Returns after the final
// checks with every terminal window's session stopped; throws the first failure as
// kit::ProfileError, or the file system's and the fixture file's own errors.
Task<> runWildcardDownloadSnapshots(AppModel &model, std::string directory, WaitSleep sleep = {});

} // namespace verification
} // namespace app
