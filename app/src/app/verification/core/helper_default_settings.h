/*
 * writeHelperDefaultSettings: the one writer of the helper's own stored "Default Settings"
 * session, which scenarios seed so that a launch without a setting of its own takes the stored
 * one. The helper storage folder and its "sessions" folder stay private to this user.
 */
#pragma once

#include <filesystem>
#include <string_view>

namespace app::verification {

// "sessions/Default%20Settings" below the helper storage folder.
std::filesystem::path helperDefaultSettingsFile(const std::filesystem::path &storage);

// The storage folder and its "sessions" folder, each made 0700 when missing; either one that is a
// link, no folder or open to others is refused with prepareHelperStorageFolder's ProfileError.
void prepareHelperSessionsFolder(const std::filesystem::path &storage);

// Writes `content` as that file, 0600 and replaced whole, once prepareHelperSessionsFolder has
// passed. File errors are std::system_error.
void writeHelperDefaultSettings(const std::filesystem::path &storage, std::string_view content);

} // namespace app::verification
