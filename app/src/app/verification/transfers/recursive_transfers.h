/*
 * The recursive transfer suite behind "recursive-transfers": a folder with a binary file,
 * Unicode and shell names, a hidden file and an empty folder uploaded by name into an existing
 * remote folder, its Restart past a decoy draft sending it anew, an absent remote path becoming
 * the copied folder, and a link cycle and a FIFO in the source refused before any window or
 * session changes. With APP_RECURSIVE_CASE "absent-only" only the absent path and the refusals
 * run. Then the File Transfer window as a folder upload: recursive-upload-light.png,
 * recursive-upload-dark.png.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

#include <optional>
#include <string>

namespace app {

class AppModel;

namespace verification {

inline constexpr char recursiveCaseVariable[] = "APP_RECURSIVE_CASE";

// The suite short of its end: `recursiveCase` is the variable's value; `sleep` replaces the
// pauses in tests. Returns after the captures with every terminal window's session stopped;
// throws the first failure as kit::ProfileError, or the file system's and the fixture file's
// own errors.
Task<> runRecursiveTransferSnapshots(AppModel &model, std::string directory,
                                     std::optional<std::string> recursiveCase, WaitSleep sleep = {});

} // namespace verification
} // namespace app
