/*
 * ProfileStore: the saved-sessions file connections.json, every saved profile in list order
 * under a format version. Each load reads the file anew and each save replaces it whole through
 * PrivateSessionFile (private_session_file.h); a load changes nothing on disk, and a session that
 * SessionAdmission refuses (session_admission.h) is left out with a sentence naming it.
 */
#pragma once

#include "kit/records/connection_profile.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct LoadedProfiles {
    std::vector<ConnectionProfile> profiles; // the kept ones, in file order
    std::vector<std::string> refusals; // one sentence per session left out, naming it
};

class ProfileStore {
public:
    // Far above any real list of sessions, and small enough to hold in memory.
    static constexpr std::size_t maximumFileBytes = 10'485'760;

    // Touches nothing on disk.
    explicit ProfileStore(std::filesystem::path url) : url_(std::move(url)) {}

    const std::filesystem::path &url() const { return url_; }

    // No file gives no profiles. A folder that is not the user's alone, or a file that is a
    // symbolic link, not a regular file or over maximumFileBytes, is a ProfileError; nothing is
    // read past the cap. Any other read failure is a std::system_error; the text is read by
    // decode().
    LoadedProfiles load() const;

    // The file's text: malformed JSON and a version outside 1-42 are a ProfileError, a document
    // or profile that does not fit a DecodingError, and one such profile fails the whole load.
    // A decoded session the admission refuses is only left out.
    static LoadedProfiles decode(std::string_view text);

    // Creates missing folders with mode 0700, refuses as load() does a folder that is not private
    // or a file that is a symbolic link, then replaces the file atomically with mode 0600;
    // the version written is SessionArchive::formatVersion of the list. Throws as it fails.
    void save(const std::vector<ConnectionProfile> &profiles) const;

private:
    std::filesystem::path url_;
};

} // namespace kit
