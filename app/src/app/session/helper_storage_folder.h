/*
 * The helper storage folder that a launch names to its child in ZIVADURO: created with its
 * missing parents (0700) when absent; an existing one is used, unchanged, only when it is a real
 * folder of this user that nobody else may write to. TerminalSession::launch calls it first.
 */
#pragma once

#include <filesystem>

namespace app {

inline constexpr const char *foreignStorageFolder =
    "The helper storage folder is not a private folder of this user.";

// Throws the platform's error (std::system_error) when the folder cannot be created or opened,
// and kit::ProfileError with foreignStorageFolder when it is a symbolic link, not a folder, owned
// by someone else, or open to writing by others (a group or other write bit, or a write grant in
// its access list).
void prepareHelperStorageFolder(const std::filesystem::path &folder);

} // namespace app
