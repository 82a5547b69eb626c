/*
 * WindowsHostCAImport (windows_host_ca_import.h): the authority sections collected in file order
 * under the limit, names that collide in any letter case refused together, then each section's
 * five values: the canonical Base64 key with its type, the Validity expression and the flags.
 */
#include "kit/windows/windows_host_ca_import.h"

#include "bytes/base64.h"
#include "kit/base/profile_error.h"
#include "kit/text/text_checks.h"
#include "kit/text/unicode_text.h"
#include "kit/windows/windows_registry.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace kit {

namespace {

using Entries = std::map<std::string, WindowsRegistry::Entry>;

constexpr std::string_view parentPath = "hkey_current_user\\software\\brackenholt\\morva\\sshhostcas";
constexpr std::size_t authorityPrefixLength = parentPath.size() + 1; // and one backslash
constexpr std::size_t maximumNameBytes = 64;
constexpr std::size_t maximumKeyBytes = 4096;
constexpr std::size_t maximumKeyTextBytes = 5464; // the Base64 length of 4096 bytes
constexpr std::size_t maximumValidityBytes = 1024;

constexpr std::array<std::string_view, 5> fields{"publickey", "validity", "permitrsasha1", "permitrsasha256",
                                                 "permitrsasha512"};
constexpr std::array<std::string_view, 5> keyTypes{"ssh-rsa", "ssh-ed25519", "ecdsa-sha2-nistp256",
                                                   "ecdsa-sha2-nistp384", "ecdsa-sha2-nistp521"};

struct HostCaCandidate {
    const Entries *entries;
    std::optional<std::string> name;
};

// The encoded name of an authority section: the path after the parent path and one backslash,
// as written. Compared by whole characters, so a mark on the backslash does not split one.
std::optional<std::string_view> encodedAuthorityName(std::string_view path)
{
    const std::string_view head = text::graphemePrefix(path, authorityPrefixLength);
    if (text::lowercased(head) != std::string(parentPath) + "\\")
        return std::nullopt;
    return path.substr(head.size());
}

const std::string *stringValue(const Entries &entries, std::string_view field)
{
    const auto found = entries.find(std::string(field));
    return found == entries.end() ? nullptr : std::get_if<std::string>(&found->second.value);
}

// An absent flag is `fallback`; a dword of 0 or 1 is its value; anything else is nothing.
std::optional<bool> flag(const Entries &entries, std::string_view field, bool fallback)
{
    const auto found = entries.find(std::string(field));
    if (found == entries.end())
        return fallback;
    const auto *value = std::get_if<std::int64_t>(&found->second.value);
    if (!value || (*value != 0 && *value != 1))
        return std::nullopt;
    return *value == 1;
}

// The key-type name a blob starts with, when it is one of the five and key data follows it.
std::optional<std::string> publicKeyType(const std::vector<std::uint8_t> &key)
{
    if (key.size() < 4)
        return std::nullopt;
    const std::size_t length =
        std::size_t{key[0]} << 24 | std::size_t{key[1]} << 16 | std::size_t{key[2]} << 8 | key[3];
    if (length < 1 || length > 32 || length + 4 >= key.size())
        return std::nullopt;
    const std::string name(key.begin() + 4, key.begin() + 4 + static_cast<std::ptrdiff_t>(length));
    for (std::string_view type : keyTypes)
        if (type == name)
            return name;
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> canonicalKey(const std::string *text)
{
    if (!text || text->size() > maximumKeyTextBytes)
        return std::nullopt;
    auto key = common::base64Decode(*text);
    if (!key || key->size() > maximumKeyBytes || common::base64Encode(*key) != *text)
        return std::nullopt;
    return key;
}

std::optional<ImportedHostCA> parse(const Entries &entries, const std::string &name)
{
    for (const auto &[field, entry] : entries)
        if (std::find(fields.begin(), fields.end(), field) == fields.end())
            return std::nullopt;
    auto key = canonicalKey(stringValue(entries, "publickey"));
    if (!key)
        return std::nullopt;
    auto keyType = publicKeyType(*key);
    const std::string *validityText = stringValue(entries, "validity");
    if (!keyType || !validityText)
        return std::nullopt;
    auto validity = WindowsHostCAImport::decodeASCII(*validityText, maximumValidityBytes);
    const auto sha1 = flag(entries, "permitrsasha1", false);
    const auto sha256 = flag(entries, "permitrsasha256", true);
    const auto sha512 = flag(entries, "permitrsasha512", true);
    if (!validity || !sha1 || *sha1 || !sha256 || !sha512)
        return std::nullopt;
    if (*keyType == "ssh-rsa" && !*sha256 && !*sha512)
        return std::nullopt;
    return ImportedHostCA{name, std::move(*key), std::move(*keyType), std::move(*validity), *sha256, *sha512};
}

std::string entryNotice(std::size_t number)
{
    return "Entry " + std::to_string(number) + " skipped because it is malformed, ambiguous or unsupported.";
}

} // namespace

std::optional<std::string> WindowsHostCAImport::decodeASCII(std::string_view text, std::size_t limit)
{
    if (text.size() > 3 * limit)
        return std::nullopt;
    auto bytes = text::percentDecoded(text);
    if (!bytes || bytes->empty() || bytes->size() > limit ||
        !text::allBytes(*bytes, [](char c) { return c >= 0x20 && c <= 0x7E; }))
        return std::nullopt;
    return bytes;
}

bool WindowsHostCAImport::isSupportedName(std::string_view name)
{
    if (name.starts_with('.') || name.starts_with(' ') || name.ends_with(' '))
        return false;
    return text::allBytes(name, [](char c) {
        return text::isAsciiAlphanumeric(c) || c == ' ' || c == '+' || c == '-' || c == '.' || c == '_' ||
               c == '@';
    });
}

WindowsHostCAImport WindowsHostCAImport::decode(std::string_view data, WindowsSessionEncoding encoding,
                                                const std::function<bool(const ImportedHostCA &)> &validate)
{
    const WindowsRegistry registry(data, encoding);
    std::vector<HostCaCandidate> candidates;
    std::size_t unrelated = 0;
    for (const WindowsRegistry::Section &section : registry.sections()) {
        const auto encoded = encodedAuthorityName(section.path);
        if (!encoded) {
            unrelated += text::lowercased(section.path) != parentPath;
            continue;
        }
        if (candidates.size() == maximumAuthorities)
            throw ProfileError(
                "Review at most 64 host CAs per import. Split this export into smaller files.");
        auto name = decodeASCII(*encoded, maximumNameBytes);
        if (name && !isSupportedName(*name))
            name.reset();
        candidates.push_back({&section.entries, std::move(name)});
    }

    std::unordered_map<std::string, std::size_t> uses; // by the name in lower case
    for (const HostCaCandidate &candidate : candidates)
        if (candidate.name)
            ++uses[text::lowercased(*candidate.name)];

    WindowsHostCAImport result;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const HostCaCandidate &candidate = candidates[i];
        std::optional<ImportedHostCA> authority;
        if (candidate.name && uses[text::lowercased(*candidate.name)] == 1)
            authority = parse(*candidate.entries, *candidate.name);
        if (authority && validate(*authority))
            result.authorities.push_back(std::move(*authority));
        else
            result.notices.push_back(entryNotice(i + 1));
    }
    if (unrelated > 0)
        result.notices.push_back("Ignored " + std::to_string(unrelated) + " unrelated Registry section(s).");
    if (result.authorities.empty())
        throw ProfileError(
            "No supported host CAs were found. Choose an export with a valid CA public key and a "
            "Validity expression. Legacy MatchHosts and SHA-1 settings are unsupported.");
    return result;
}

} // namespace kit
