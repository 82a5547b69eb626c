/*
 * The bounds every stored session keeps, and SessionAdmission: the sessions of one file taken one
 * at a time, each refused alone when it falls outside those bounds or repeats an id that an
 * earlier session of the file holds, so the other sessions still load. The saved-sessions store
 * and both session imports read through it; ConnectionProfile::validated applies the bounds too.
 */
#pragma once

#include "kit/records/connection_profile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace kit {

// Longer hosts and names are refused: a DNS name has at most 253 bytes, and a session name may
// be as long as any name the registry reader reads, and as a path, with room for names of a
// thousand characters outside ASCII.
inline constexpr std::size_t maximumHostBytes = 255;
inline constexpr std::size_t maximumStoredNameBytes = 4096;
inline constexpr const char *unusableHostSentence =
    "Use a host name, IP address, or device path without spaces or control characters.";

// The host at most maximumHostBytes, then without control characters.
void checkHostBounds(const std::string &host);
// The name at most maximumStoredNameBytes.
void checkSessionNameBounds(const std::string &name);
// A port of 1-65535.
void checkPortBounds(std::int64_t port);

// What a session read from a file must pass to be kept at all, on its texts as stored: the
// host's bounds, the port of every kind but Serial (whose port means nothing), the name's
// length. Throws ProfileError.
void checkStoredBounds(const ConnectionProfile &profile);

class SessionAdmission {
public:
    // Nothing when the session is kept, its id then counting as seen; else the sentence that
    // refuses it.
    std::optional<std::string> refusal(const ConnectionProfile &profile);

    // The session's display name on one line, cut short, for a sentence that names it.
    static std::string shownName(const ConnectionProfile &profile);
    // Text from the file on one line, cut after `maximumScalars` with an ellipsis.
    static std::string shownText(std::string_view text, std::size_t maximumScalars = 64);

private:
    std::unordered_set<Uuid> seenIDs_;
};

} // namespace kit
