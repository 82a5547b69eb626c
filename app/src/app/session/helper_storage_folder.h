/*
 * The helper storage folder that a launch names to its child in ZIVADURO: created with its
 * missing parents (0700) when absent; an existing one is used only when it is a real folder of
 * this user, and it is then made private (0700). TerminalSession::launch calls it first.
 */
#pragma once

#include <filesystem>

namespace app {

inline constexpr const char *foreignStorageFolder =
    "The helper storage folder is not a private folder of this user.";

// Throws the platform's error (std::system_error) when the folder cannot be created or opened,
// and kit::ProfileError with foreignStorageFolder when it is a symbolic link, not a folder, or
// owned by someone else.
void prepareHelperStorageFolder(const std::filesystem::path &folder);

} // namespace app
