/*
 * The stored bounds and SessionAdmission (session_admission.h): the bounds first, then the id;
 * names are shown through display_text.h's one-line form, so a refused name of megabytes is never
 * repeated whole.
 */
#include "kit/records/session_admission.h"

#include "kit/base/profile_error.h"
#include "kit/text/display_text.h"
#include "text/peer_text.h"

namespace kit {

void checkHostBounds(const std::string &host)
{
    if (host.size() > maximumHostBytes)
        throw ProfileError("Use a host name, IP address, or device path of at most 255 bytes.");
    if (common::containsUnsafeDisplayScalar(host))
        throw ProfileError(unusableHostSentence);
}

void checkSessionNameBounds(const std::string &name)
{
    if (name.size() > maximumStoredNameBytes)
        throw ProfileError("Use a session name of at most 4096 bytes.");
}

void checkPortBounds(std::int64_t port)
{
    if (port < 1 || port > 65535)
        throw ProfileError("Choose a port from 1 to 65535.");
}

void checkStoredBounds(const ConnectionProfile &profile)
{
    checkHostBounds(profile.host);
    checkSessionNameBounds(profile.name);
    if (profile.kind != ConnectionKind::serial)
        checkPortBounds(profile.port);
}

std::optional<std::string> SessionAdmission::refusal(const ConnectionProfile &profile)
{
    try {
        checkStoredBounds(profile);
    } catch (const ProfileError &error) {
        return error.message();
    }
    if (!seenIDs_.insert(profile.id).second)
        return "An earlier session of this file has the same id.";
    return std::nullopt;
}

std::string SessionAdmission::shownName(const ConnectionProfile &profile)
{
    return shownText(profile.displayName());
}

std::string SessionAdmission::shownText(std::string_view text, std::size_t maximumScalars)
{
    std::string shown = singleLineDisplayText(text, maximumScalars);
    const bool cut = singleLineDisplayText(text, maximumScalars + 1) != shown;
    return cut ? shown + "\u2026" : shown;
}

} // namespace kit
