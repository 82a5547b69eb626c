/*
 * Keyed lookups into the mapping tables of windows_session_mapping.h, each a hash table built
 * from its array once, on first use (thread-safe static initialisation).
 */
#include "kit/windows/windows_session_mapping.h"

#include <unordered_map>

namespace kit::WindowsSessionMapping {

namespace {

template <typename Key, typename Value, std::size_t N>
std::optional<Value> lookUp(const std::array<std::pair<Key, Value>, N> &table, const Key &key)
{
    static const std::unordered_map<Key, Value> index(table.begin(), table.end());
    auto it = index.find(key);
    return it != index.end() ? std::optional<Value>(it->second) : std::nullopt;
}

} // namespace

std::optional<std::int64_t> numericDefault(TerminalValue option) { return lookUp(numericDefaults, option); }

std::optional<std::string_view> terminalEncodingAlias(std::string_view windowsText)
{
    return lookUp(terminalEncodingAliases, windowsText);
}

} // namespace kit::WindowsSessionMapping
