/*
 * WindowsSettingsReader: the typed reads of one session section of a registry export
 * (windows_registry.h). Every step of the session conversion reads through it, so it knows which
 * values were used (the rest are reported as not imported) and collects the session's notices.
 */
#pragma once

#include "kit/windows/windows_registry.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct WindowsSettingsReader {
    std::map<std::string, WindowsRegistry::Entry> entries; // keyed by the name in lower case
    std::set<std::string> usedNames; // lower case; only names that exist
    std::vector<std::string> sessionNotices;
    std::vector<std::string> leadingNotices; // paths and credentials: the front of the import's list

    explicit WindowsSettingsReader(std::map<std::string, WindowsRegistry::Entry> sectionEntries)
        : entries(std::move(sectionEntries))
    {
    }

    // Each read marks a present value used and returns it; absent gives nothing. A value of
    // another type (or, for booleans, other than 0 or 1) throws ProfileError
    // "<name> has an unsupported type or value." with the name as the caller spelled it.
    std::optional<std::int64_t> integer(std::string_view name);
    std::optional<bool> boolean(std::string_view name);
    std::optional<std::string> string(std::string_view name);

    // Whether the value exists, without marking it used.
    bool contains(std::string_view name) const;
    // Marks a present value used without reading it.
    void markUsed(std::string_view name);

    // The names of the entries never read, as spelled in the file, sorted by code point.
    std::vector<std::string> unusedNames() const;
};

// Throws the ProfileError every conversion step gives for a value it cannot carry over:
// "<name> has an unsupported type or value.".
[[noreturn]] void throwUnsupportedValue(std::string_view name);

} // namespace kit
