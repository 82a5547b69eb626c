/*
 * The literal-name upload suite behind "wildcard-uploads": a local tree whose names hold
 * wildcards, brackets, backslashes, shell characters, "κ" and combining marks, with decoys
 * beside it that those names would select as patterns, uploaded through the File Transfer
 * window as one file to a new name, a batch of two into an existing folder and a whole folder.
 * Each case checks the remote bytes and names, then captures the window:
 * literal-upload-<case>-light.png and -dark.png. Then a missing source whose name looks like a
 * pattern is refused, alone and behind an existing source, before any window or session
 * changes, and the sources, decoys, trust and agent are as they were. With
 * APP_LITERAL_UPLOAD_LAYOUT_ONLY "1" it only fills the window with sample paths on a host never
 * contacted and takes the two "file" captures, with no fixture and nothing made.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

#include <optional>
#include <string>

namespace app {

class AppModel;

namespace verification {

inline constexpr char literalUploadLayoutVariable[] = "APP_LITERAL_UPLOAD_LAYOUT_ONLY";

// The suite short of its end: `layoutOnly` is the variable's value; `sleep` replaces the pauses
// in tests. Returns after the last check with every terminal window's session stopped (none
// in the layout-only mode); throws the first failure as kit::ProfileError, or the file
// system's and the fixture file's own errors.
Task<> runWildcardUploadSnapshots(AppModel &model, std::string directory,
                                  std::optional<std::string> layoutOnly, WaitSleep sleep = {});

} // namespace verification
} // namespace app
