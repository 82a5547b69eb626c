/*
 * The modification-time suite behind "transfer-times": with the File Transfer window's "-p"
 * option on, a batch upload of two awkwardly named files, a staged single download (0600), its
 * Restart after the draft and the option were changed, a recursive upload and a staged folder
 * download (the top folder 0700, files 0600) all keep the sources' times and bytes; with it off a
 * download gets a fresh time, no stage is left, no host key stored and the sources are
 * untouched. Then the File Transfer window as a folder download: transfer-times-light.png,
 * transfer-times-dark.png.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

#include <string>

namespace app {

class AppModel;

namespace verification {

// The suite short of its end; `sleep` replaces the pauses in tests. Returns after the captures
// with every terminal window's session stopped; throws the first failure as kit::ProfileError,
// or the file system's and the fixture file's own errors.
Task<> runTransferTimeSnapshots(AppModel &model, std::string directory, WaitSleep sleep = {});

} // namespace verification
} // namespace app
