/*
 * PrivateSessionFile: the one writer of private files. The bytes go to a fresh temporary file in
 * the target's folder that only the owner can read (mode 0600, no inherited ACL), are synced to
 * disk and renamed over the target in one step, and the folder is synced after the rename:
 * readers, and a crash at any moment, leave the old file or the new one whole.
 * Used by the saved-sessions store, the sessions export, both trust stores and, with the default
 * mode of new files, the key tool's public-key files.
 */
#pragma once

#include <filesystem>
#include <string_view>

#include <sys/types.h>

namespace kit {

struct PrivateSessionFile {
    // Temporary files are this prefix and a fresh upper-case UUID.
    static constexpr std::string_view temporaryPrefix = ".kestrune-session-";

    // A private file gets exactly these bits and loses any inherited access list. Any other mode
    // is the creation mode, which the umask and the folder's default access list reduce as for
    // any new file: newFileMode gives a file the platform's default permissions.
    static constexpr mode_t privateMode = 0600;
    static constexpr mode_t newFileMode = 0666;

    // Writes `bytes` as the file at `path`. A path without a file name fails with
    // std::errc::operation_not_supported; every other failure is a std::system_error carrying the
    // failing call's error number. The previous file stays intact on failure.
    static void write(std::string_view bytes, const std::filesystem::path &path, mode_t mode = privateMode);

    // Writes `bytes` as the file `name` (one path component) inside the open folder `folder`,
    // which the caller keeps and closes, staging them under `stagingPrefix` and a fresh UUID.
    // Failures as above; the temporary file never outlives one.
    static void write(std::string_view bytes, int folder, std::string_view name,
                      std::string_view stagingPrefix = temporaryPrefix, mode_t mode = privateMode);
};

} // namespace kit
