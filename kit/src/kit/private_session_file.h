/*
 * PrivateSessionFile: the one writer of private files. The bytes go to a fresh temporary file in
 * the target's folder that only the owner can read (mode 0600, no inherited ACL), are synced to
 * disk and renamed over the target in one step, so readers see the old file or the new one whole.
 * Used by the saved-sessions store, the sessions export and both trust stores.
 */
#pragma once

#include <filesystem>
#include <string_view>

namespace kit {

struct PrivateSessionFile {
    // Temporary files are this prefix and a fresh upper-case UUID.
    static constexpr std::string_view temporaryPrefix = ".kestrune-session-";

    // Writes `bytes` as the file at `path`. A path without a file name fails with
    // std::errc::operation_not_supported; every other failure is a std::system_error carrying the
    // failing call's error number. The previous file stays intact on failure.
    static void write(std::string_view bytes, const std::filesystem::path &path);

    // Writes `bytes` as the file `name` (one path component) inside the open folder `folder`,
    // which the caller keeps and closes, staging them under `stagingPrefix` and a fresh UUID.
    // Failures as above; the temporary file never outlives one.
    static void write(std::string_view bytes, int folder, std::string_view name,
                      std::string_view stagingPrefix = temporaryPrefix);
};

} // namespace kit
