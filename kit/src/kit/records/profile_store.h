/*
 * ProfileStore: the saved-sessions file connections.json, every saved profile in list order
 * under a format version. Each load reads the file anew and each save replaces it whole through
 * PrivateSessionFile (private_session_file.h); a failed load changes nothing on disk.
 */
#pragma once

#include "kit/records/connection_profile.h"

#include <filesystem>
#include <vector>

namespace kit {

class ProfileStore {
public:
    // Far above any real list of sessions, and small enough to hold in memory.
    static constexpr std::size_t maximumFileBytes = 10'485'760;

    // Touches nothing on disk.
    explicit ProfileStore(std::filesystem::path url) : url_(std::move(url)) {}

    const std::filesystem::path &url() const { return url_; }

    // No file gives no profiles. A folder that is not the user's alone, or a file that is a
    // symbolic link, not a regular file or over maximumFileBytes, is a ProfileError; nothing is
    // read past the cap. Other read failures are a std::system_error, text that is not JSON within
    // the stored bounds (readStoredJson) or of no version 1-42 a ProfileError, a document or
    // profile that does not fit a DecodingError.
    // One such profile fails the whole load; one outside the bounds is left out (loaded_profiles.h).
    std::vector<ConnectionProfile> load() const;

    // Creates missing folders with mode 0700, refuses as load() does a folder that is not private
    // or a file that is a symbolic link, then replaces the file atomically with mode 0600;
    // the version written is SessionArchive::formatVersion of the list. Throws as it fails.
    void save(const std::vector<ConnectionProfile> &profiles) const;

private:
    std::filesystem::path url_;
};

} // namespace kit
