/*
 * AgentSource: which SSH agent a saved SSH session hands to the connection helper, the one of
 * the application's environment or the application's private agent. Stored by its raw value in
 * the connection options (connection_options.h); the display name is what the settings show.
 */
#pragma once

#include "kit/base/tabled_enum.h"

#include <string_view>

namespace kit {

enum class AgentSource { environment, tidewell };

struct AgentSourceRow {
    AgentSource value;
    std::string_view raw;
    std::string_view displayName;
};

template <>
struct EnumTable<AgentSource> {
    static constexpr std::array<AgentSourceRow, 2> rows{{
        {AgentSource::environment, "Environment agent", "Environment agent"},
        {AgentSource::tidewell, "Tidewell agent", "Kestrune agent"},
    }};
};

constexpr std::string_view displayName(AgentSource s) { return rowOf(s).displayName; }

} // namespace kit
