/*
 * The typed reads of WindowsSettingsReader (windows_settings_reader.h). Names are looked up in
 * full lower case, as the registry reader keys them (unicode_text.h).
 */
#include "kit/windows/windows_settings_reader.h"

#include "kit/base/profile_error.h"
#include "kit/text/unicode_text.h"

#include <algorithm>

namespace kit {

namespace {

// The value stored under `name`, marked used, or nothing.
const WindowsRegistry::Value *lookUp(WindowsSettingsReader &reader, std::string_view name)
{
    auto key = text::lowercased(name);
    auto it = reader.entries.find(key);
    if (it == reader.entries.end())
        return nullptr;
    reader.usedNames.insert(std::move(key));
    return &it->second.value;
}

template <typename T>
std::optional<T> typed(WindowsSettingsReader &reader, std::string_view name)
{
    const auto *value = lookUp(reader, name);
    if (!value)
        return std::nullopt;
    if (const auto *v = std::get_if<T>(value))
        return *v;
    throwUnsupportedValue(name);
}

} // namespace

void throwUnsupportedValue(std::string_view name)
{
    throw ProfileError(std::string(name) + " has an unsupported type or value.");
}

std::optional<std::int64_t> WindowsSettingsReader::integer(std::string_view name)
{
    return typed<std::int64_t>(*this, name);
}

std::optional<bool> WindowsSettingsReader::boolean(std::string_view name)
{
    auto number = integer(name);
    if (!number)
        return std::nullopt;
    if (*number != 0 && *number != 1)
        throwUnsupportedValue(name);
    return *number == 1;
}

std::optional<std::string> WindowsSettingsReader::string(std::string_view name)
{
    return typed<std::string>(*this, name);
}

bool WindowsSettingsReader::contains(std::string_view name) const
{
    return entries.contains(text::lowercased(name));
}

void WindowsSettingsReader::markUsed(std::string_view name) { lookUp(*this, name); }

std::vector<std::string> WindowsSettingsReader::unusedNames() const
{
    std::vector<std::string> names;
    for (const auto &[key, entry] : entries)
        if (!usedNames.contains(key))
            names.push_back(entry.name);
    // UTF-8 bytes compare in code-point order.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace kit
