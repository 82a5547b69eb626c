/*
 * SessionArchive's checks and its file (session_archive.h): the document is one object with
 * "format", "version" and "profiles", each profile in the saved-sessions store's own coding,
 * written through json_coding.h's sorted pretty text and private_session_file.h, and read through
 * its bounded reader by readSessionsFileList (sessions_file_import.h), which the import shares.
 * SessionArchiveCheck is the archive's check of each profile, which the imports apply per session.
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

ConnectionProfile SessionArchiveCheck::checked(const ConnectionProfile &profile)
{
    const bool defaults = SessionArchive::isDefaultSettings(profile);
    auto validated = profile.validated(defaults);
    if (validated.name == SessionArchive::defaultSettingsName && !defaults)
        throw ProfileError("The sessions file has an invalid Default Settings entry.");
    const std::string key = defaults ? defaultSettingsKey : SessionArchive::matchingKey(validated);
    if (seenIDs_.contains(validated.id) || seenKeys_.contains(key))
        throw ProfileError(repeated_);
    seenIDs_.insert(validated.id);
    seenKeys_.insert(key);
    return validated;
}

SessionArchive::SessionArchive(const std::vector<ConnectionProfile> &profiles)
{
    if (profiles.empty() || profiles.size() > maximumProfiles)
        throw ProfileError("Choose between 1 and 10,000 saved sessions.");
    SessionArchiveCheck check("The sessions file contains duplicate identities or names.");
    profiles_.reserve(profiles.size());
    for (const auto &profile : profiles)
        profiles_.push_back(check.checked(profile));
}

SessionArchive SessionArchive::decode(std::string_view bytes)
{
    const Json list = readSessionsFileList(bytes);
    std::vector<ConnectionProfile> profiles;
    asTheDocument([&] { profiles = JsonCodec<std::vector<ConnectionProfile>>::decode(list, "profiles"); });
    return SessionArchive(profiles);
}

Json readSessionsFileList(std::string_view bytes)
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
    return std::move(document.at("profiles"));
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
