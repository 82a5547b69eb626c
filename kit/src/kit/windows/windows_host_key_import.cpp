/*
 * WindowsHostKeyImport::decode (windows_host_key_import.h): one pass over the value names to find
 * identities that occur twice, then the values in name order, every entry numbered whether it is
 * taken or skipped.
 */
#include "kit/windows/windows_host_key_import.h"

#include "kit/base/profile_error.h"
#include "kit/text/unicode_text.h"
#include "kit/windows/windows_registry.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace kit {

namespace {

constexpr std::string_view hostKeysPath = "hkey_current_user\\software\\brackenholt\\morva\\sshhostkeys";

struct HostKeyCandidate {
    const WindowsRegistry::Entry *entry;
    std::string order; // the name in NFC: sorted by code point
    std::optional<std::string> id;
};

std::optional<std::string> idOf(const std::string &name)
{
    try {
        return ImportedHostKey::identity(name).id;
    } catch (const ProfileError &) {
        return std::nullopt;
    }
}

// The section's values in name order, each with its identity when the name has one.
std::vector<HostKeyCandidate> candidatesOf(const WindowsRegistry::Section &section)
{
    std::vector<HostKeyCandidate> candidates;
    for (const auto &[key, entry] : section.entries)
        candidates.push_back({&entry, text::nfc(entry.name), idOf(entry.name)});
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const HostKeyCandidate &a, const HostKeyCandidate &b) { return a.order < b.order; });
    return candidates;
}

std::optional<ImportedHostKey> keyOf(const WindowsRegistry::Entry &entry,
                                     const std::function<bool(const ImportedHostKey &)> &validate)
{
    const auto *value = std::get_if<std::string>(&entry.value);
    if (!value)
        return std::nullopt;
    try {
        ImportedHostKey key = ImportedHostKey::parse(entry.name, *value);
        if (validate(key))
            return key;
    } catch (const ProfileError &) {
    }
    return std::nullopt;
}

} // namespace

WindowsHostKeyImport
WindowsHostKeyImport::decode(std::string_view data, WindowsSessionEncoding encoding,
                             const std::function<bool(const ImportedHostKey &)> &validate)
{
    const WindowsRegistry registry(data, encoding);
    WindowsHostKeyImport result;
    std::size_t entryNumber = 0;
    std::size_t ignored = 0;
    for (const WindowsRegistry::Section &section : registry.sections()) {
        if (text::lowercased(section.path) != hostKeysPath) {
            ++ignored;
            continue;
        }
        if (section.entries.size() > maximumKeys)
            throw ProfileError(
                "Review at most 256 cached host keys per import. Split this export into smaller files.");
        const std::vector<HostKeyCandidate> candidates = candidatesOf(section);
        std::unordered_map<std::string, std::size_t> uses;
        for (const HostKeyCandidate &candidate : candidates)
            if (candidate.id)
                ++uses[*candidate.id];
        for (const HostKeyCandidate &candidate : candidates) {
            ++entryNumber;
            std::optional<ImportedHostKey> key;
            if (candidate.id && uses[*candidate.id] == 1)
                key = keyOf(*candidate.entry, validate);
            if (key)
                result.keys.push_back(std::move(*key));
            else
                result.notices.push_back("Entry " + std::to_string(entryNumber) +
                                         " skipped: unsupported, malformed or duplicate host key.");
        }
    }
    if (ignored > 0)
        result.notices.push_back(
            std::to_string(ignored) +
            " other Registry section(s) ignored. Use Import Sessions or Import Host CAs for those records.");
    if (result.keys.empty())
        throw ProfileError(
            "No supported valid cached host keys were found. RSA, Ed25519, Ed448, NIST ECDSA and "
            "legacy SSH-2 DSA keys are supported.");
    return result;
}

} // namespace kit
