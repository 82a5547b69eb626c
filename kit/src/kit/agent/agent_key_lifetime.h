/*
 * AgentKeyLifetime: how long a key loaded into the private agent stays there, as the agent
 * window's choice. The raw value is also the label; there is no stored form. A custom lifetime
 * is read from the text the user typed, in seconds.
 */
#pragma once

#include "kit/base/tabled_enum.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace kit {

enum class AgentKeyLifetime { oneHour, eightHours, oneDay, custom, untilStop };

struct AgentKeyLifetimeRow {
    AgentKeyLifetime value;
    std::string_view raw;
    // The fixed lifetime; none for custom (typed) and untilStop (no expiry).
    std::optional<std::int64_t> seconds;
};

template <>
struct EnumTable<AgentKeyLifetime> {
    static constexpr std::array<AgentKeyLifetimeRow, 5> rows{{
        {AgentKeyLifetime::oneHour, "1 hour", 3600},
        {AgentKeyLifetime::eightHours, "8 hours", 28800},
        {AgentKeyLifetime::oneDay, "24 hours", 86400},
        {AgentKeyLifetime::custom, "Custom", std::nullopt},
        {AgentKeyLifetime::untilStop, "Until Agent Stops", std::nullopt},
    }};
};

// The lifetime in seconds, none for untilStop. `customText` counts for custom only: an optional
// "+" or "-" and ASCII digits, 1 to 86400; anything else throws the lifetime ProfileError.
std::optional<std::int64_t> seconds(AgentKeyLifetime lifetime, std::string_view customText);

} // namespace kit
