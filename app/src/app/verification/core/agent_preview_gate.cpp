/*
 * The agent preview's gate (agent_preview_gate.h).
 */
#include "app/verification/core/agent_preview_gate.h"

#include <tidewell/agent_folder.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

namespace app::verification {

namespace {

constexpr std::array<std::string_view, 4> agentSnapshotSuites{"managed-agent-ui", "managed-agent-layout",
                                                              "agent-lifetime", "agent-until-stop"};

} // namespace

bool agentPreviewAllowed()
{
    const char *suite = std::getenv("APP_SNAPSHOT_SUITE");
    const char *store = std::getenv("APP_STORE");
    const std::string storePrefix = std::string(tidewell::kTemporaryRoot) + "/";
    return suite &&
           std::ranges::find(agentSnapshotSuites, std::string_view(suite)) != agentSnapshotSuites.end() &&
           store && std::string_view(store).starts_with(storePrefix);
}

} // namespace app::verification
