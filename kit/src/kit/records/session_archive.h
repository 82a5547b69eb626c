/*
 * SessionArchive: the sessions file, the portable JSON document that sessions are exported to and
 * imported from, as a checked list of profiles. Every import ends in merged(into:policy:). Its
 * version rule (session_archive_version.cpp) also versions the saved-sessions store's own file:
 * the lowest format version, from 32 up to 42, that carries every setting the given profiles use.
 * SessionArchiveCheck is its check of one profile, which the imports make session by session.
 */
#pragma once

#include "kit/records/connection_profile.h"
#include "kit/base/json_coding.h"
#include "kit/base/tabled_enum.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace kit {

// What an import does with a profile that matches a saved one; in the order the review offers them.
enum class SessionImportPolicy {
    keepExisting, // the imported one is dropped
    replaceExisting, // it takes the saved one's place and identity
    keepBoth, // it is added under a new name; a matched Default Settings entry is dropped
};

template <>
struct EnumTable<SessionImportPolicy> {
    using Row = RawRow<SessionImportPolicy, std::string_view>;
    static constexpr std::array rows{
        Row{SessionImportPolicy::keepExisting, "Keep Existing"},
        Row{SessionImportPolicy::replaceExisting, "Replace Existing"},
        Row{SessionImportPolicy::keepBoth, "Keep Both"},
    };
};

class SessionArchive {
public:
    // Files of every version in this range are read; written files hold 32 or later.
    static constexpr int oldestReadableVersion = 1;
    static constexpr int newestVersion = 42;
    static constexpr int baseVersion = 32;

    // The largest file read or written; the sentences call it "10 MB".
    static constexpr std::size_t maximumBytes = 10 * 1024 * 1024;
    static constexpr std::size_t maximumProfiles = maximumStoredSessions;
    static constexpr std::string_view formatIdentifier = "com.dravenloe.tidewell.sessions";

    // The reserved id of the Default Settings entry, in this file and in the saved sessions.
    static constexpr Uuid defaultSettingsID{Uuid::Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}};
    static constexpr std::string_view defaultSettingsName = "Default Settings";

    // Keeps the validated copies of 1 to 10,000 profiles with distinct ids and matching keys, a
    // "Default Settings" name only on the entry with defaultSettingsID. Throws ProfileError: the
    // first failing profile decides, and a profile's own validation sentence passes on unchanged.
    explicit SessionArchive(const std::vector<ConnectionProfile> &profiles);

    // Reads a sessions file; refuses one above maximumBytes before parsing. Throws ProfileError.
    static SessionArchive decode(std::string_view bytes);

    // The file's text: pretty-printed, keys sorted at every depth. Throws ProfileError above
    // maximumBytes; a text the encoder refuses throws its own error.
    std::string encoded() const;
    // encoded(), then written privately and atomically; after an encoding error nothing is written.
    void write(const std::filesystem::path &path) const;

    const std::vector<ConnectionProfile> &profiles() const { return profiles_; }

    // The ids of this archive's profiles that match one of `existing`: an ordinary profile by its
    // matching key, the Default Settings entry by another Default Settings entry.
    std::unordered_set<Uuid> matchingProfileIDs(const std::vector<ConnectionProfile> &existing) const;
    std::size_t matchingCount(const std::vector<ConnectionProfile> &existing) const;

    // The list that importing this archive into `existing` yields; `existing` keeps its order and
    // positions, unmatched and kept-both profiles follow in archive order, every appended ordinary
    // profile under a fresh id. Throws ProfileError above 10,000 profiles.
    std::vector<ConnectionProfile> merged(const std::vector<ConnectionProfile> &existing,
                                          SessionImportPolicy policy) const;

    // The highest version whose feature some profile uses, or 32 (also for no profiles).
    static int formatVersion(const std::vector<ConnectionProfile> &profiles);

    // The display name in NFC form: names that differ only in accent composition match, case
    // never. The Default Settings entry has none; it matches only another such entry.
    static std::string matchingKey(const ConnectionProfile &profile);
    static bool isDefaultSettings(const ConnectionProfile &profile)
    {
        return profile.id == defaultSettingsID;
    }

private:
    std::vector<ConnectionProfile> profiles_;
};

// The checks that SessionArchive(profiles) makes of each profile, one profile at a time against
// the ones before it, so that an import can refuse a session alone.
class SessionArchiveCheck {
public:
    // An import's sentence for a repeat: its SessionAdmission has refused a repeated id already,
    // so only a name repeats here.
    static constexpr std::string_view repeatedImportName =
        "An earlier session of this file has the same name.";

    // `repeated` is the sentence for a profile whose id or matching key an earlier one has.
    explicit SessionArchiveCheck(std::string_view repeated) : repeated_(repeated) {}

    // The validated copy, its id and matching key then counting as seen. Throws ProfileError: the
    // validation's sentence, the Default Settings entry's, or `repeated`.
    ConnectionProfile checked(const ConnectionProfile &profile);

private:
    std::string repeated_;
    std::unordered_set<Uuid> seenIDs_;
    std::unordered_set<std::string> seenKeys_;
};

} // namespace kit
