/*
 * Parsing host-key pins (ssh_host_key_pins.h): line splitting at every Unicode line break, the
 * count and distinctness rules, and the canonical unpadded Base64 of a SHA-256 digest (base64.h).
 */
#include "kit/records/ssh_host_key_pins.h"

#include "bytes/base64.h"
#include "kit/base/profile_error.h"
#include "kit/text/unicode_text.h"

#include <array>
#include <set>
#include <string_view>

namespace kit {

namespace {

constexpr std::string_view pinPrefix = "SHA256:";
constexpr std::size_t digestBytes = 32;
constexpr std::size_t digestTextBytes = 43; // unpadded Base64 of 32 bytes

// The length of the line break at the start of `s`, or 0: U+000A-U+000D, U+0085, U+2028, U+2029.
std::size_t lineBreakAt(std::string_view s)
{
    static constexpr std::array<std::string_view, 3> multiByte{"\u0085", "\u2028", "\u2029"};
    if (!s.empty() && s.front() >= '\n' && s.front() <= '\r')
        return 1;
    for (auto mark : multiByte)
        if (s.starts_with(mark))
            return mark.size();
    return 0;
}

std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size();) {
        std::size_t breakLength = i < text.size() ? lineBreakAt(text.substr(i)) : 1;
        if (breakLength == 0) {
            ++i;
            continue;
        }
        lines.push_back(text.substr(start, i - start));
        i += breakLength;
        start = i;
    }
    return lines;
}

// The digest must decode to 32 bytes and re-encode to itself, which refuses stray low bits in
// the last character.
bool isCanonicalDigest(std::string_view digest)
{
    if (digest.size() != digestTextBytes)
        return false;
    std::string padded = std::string(digest) + "=";
    auto bytes = common::base64Decode(padded);
    return bytes && bytes->size() == digestBytes && common::base64Encode(*bytes) == padded;
}

} // namespace

std::vector<std::string> SSHHostKeyPins::parse(const std::optional<std::string> &text)
{
    if (!text)
        return {};
    if (text->size() > maximumTextBytes)
        throw ProfileError("Use at most 4096 UTF-8 bytes for host-key fingerprints.");

    std::vector<std::string> pins;
    std::set<std::string_view> seen;
    for (auto line : splitLines(*text)) {
        auto pin = text::trimBlanks(line);
        if (pin.empty())
            continue;
        if (pins.size() == maximumPins || !seen.insert(pin).second)
            throw ProfileError("Use at most eight distinct host-key fingerprints, one per line.");
        pins.emplace_back(pin);
    }
    for (const auto &pin : pins)
        if (!pin.starts_with(pinPrefix) || !isCanonicalDigest(std::string_view(pin).substr(pinPrefix.size())))
            throw ProfileError("Enter SHA256: followed by the 43-character unpadded host-key "
                               "fingerprint, one per line. Obtain it through a trusted channel.");
    return pins;
}

std::vector<std::string> SSHHostKeyPins::arguments(const std::optional<std::string> &text)
{
    std::vector<std::string> out;
    for (auto &pin : parse(text)) {
        out.emplace_back("-hostkey");
        out.push_back(std::move(pin));
    }
    return out;
}

} // namespace kit
