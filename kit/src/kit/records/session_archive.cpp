/*
 * SessionArchive's checks and its file (session_archive.h): the document is one object with
 * "format", "version" and "profiles", each profile in the saved-sessions store's own coding,
 * written through json_coding.h's sorted pretty text and private_session_file.h. The document is
 * read through its bounded reader by readSessionsFileProfiles (sessions_file_import.h), which the
 * import shares.
 */
#include "kit/records/session_archive.h"

#include "kit/records/sessions_file_import.h"

#include "kit/files/private_session_file.h"
#include "kit/base/profile_error.h"
#include "kit/text/unicode_text.h"

#include <string>

namespace kit {

namespace {

// Keeps the Default Settings entry apart from every name and host.
const std::string defaultSettingsKey = std::string(1, '\0') + "defaults";

// Runs a step of reading the document: any refusal of the coding, the checked values a profile's
// coding holds included, is the one sentence of a file that is not a sessions file.
template <typename Read>
void asTheDocument(Read read)
{
    try {
        read();
        return;
    } catch (const Json::exception &) {
    } catch (const UnreadableJson &) {
    } catch (const DecodingError &) {
    } catch (const ProfileError &) {
    }
    throw ProfileError("This is not a valid Kestrune sessions file.");
}

} // namespace

std::string SessionArchive::matchingKey(const ConnectionProfile &profile)
{
    return text::nfc(profile.displayName());
}

SessionArchive::SessionArchive(const std::vector<ConnectionProfile> &profiles)
{
    if (profiles.empty() || profiles.size() > maximumProfiles)
        throw ProfileError("Choose between 1 and 10,000 saved sessions.");
    std::unordered_set<Uuid> seenIDs;
    std::unordered_set<std::string> seenKeys;
    seenIDs.reserve(profiles.size());
    seenKeys.reserve(profiles.size());
    profiles_.reserve(profiles.size());
    for (const auto &profile : profiles) {
        auto checked = profile.validated(isDefaultSettings(profile));
        if (checked.name == defaultSettingsName && !isDefaultSettings(checked))
            throw ProfileError("The sessions file has an invalid Default Settings entry.");
        bool newID = seenIDs.insert(checked.id).second;
        bool newKey =
            seenKeys.insert(isDefaultSettings(checked) ? defaultSettingsKey : matchingKey(checked)).second;
        if (!newID || !newKey)
            throw ProfileError("The sessions file contains duplicate identities or names.");
        profiles_.push_back(std::move(checked));
    }
}

SessionArchive SessionArchive::decode(std::string_view bytes)
{
    return SessionArchive(readSessionsFileProfiles(bytes));
}

std::vector<ConnectionProfile> readSessionsFileProfiles(std::string_view bytes)
{
    if (bytes.size() > SessionArchive::maximumBytes)
        throw ProfileError("Choose a sessions file smaller than 10 MB.");
    Json document;
    std::string format;
    std::int64_t version = 0;
    asTheDocument([&] {
        document = readStoredJson(bytes);
        JsonObject o(document, "");
        format = o.required<std::string>("format");
        version = o.required<std::int64_t>("version");
        if (!document.contains("profiles") || !document.at("profiles").is_array())
            throw DecodingError("profiles", "an array is required");
    });
    // Format and version before any profile: a newer file may hold values this one cannot read.
    if (format != SessionArchive::formatIdentifier || version < SessionArchive::oldestReadableVersion ||
        version > SessionArchive::newestVersion)
        throw ProfileError("This sessions file uses an unsupported format or version.");
    std::vector<ConnectionProfile> profiles;
    asTheDocument([&] {
        profiles = JsonCodec<std::vector<ConnectionProfile>>::decode(document.at("profiles"), "profiles");
    });
    return profiles;
}

std::string SessionArchive::encoded() const
{
    Json document = {
        {"format", std::string(formatIdentifier)},
        {"version", formatVersion(profiles_)},
        {"profiles", encodeJson(profiles_)},
    };
    std::string text = prettyJsonText(document);
    if (text.size() > maximumBytes)
        throw ProfileError("The sessions file exceeds the 10 MB export limit.");
    return text;
}

void SessionArchive::write(const std::filesystem::path &path) const
{
    PrivateSessionFile::write(encoded(), path);
}

} // namespace kit
