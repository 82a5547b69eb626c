/*
 * AppModel::agentSocket: whether an SSH helper is pointed at the application's private agent
 * or keeps the agent its environment names. The private agent is not part of this build yet,
 * so choosing it always fails with the sentence for an agent that is not running.
 */
#include "app/application/app_model.h"

#include "kit/profile_error.h"

namespace app {

namespace {

constexpr char privateAgentNotRunning[] =
    "The Kestrune agent is not running. Start it under Tools \u2192 SSH Agent, or choose "
    "Environment agent in SSH \u2192 Auth.";

} // namespace

std::optional<std::filesystem::path> AppModel::agentSocket(const kit::ConnectionProfile &profile,
                                                           bool allowForwarding) const
{
    if (profile.kind != kit::ConnectionKind::ssh)
        return std::nullopt;
    const kit::ConnectionOptions options = profile.connectionOptions();
    if (options.agentAuthentication == kit::AgentAuthentication::disabled &&
        !(allowForwarding && options.agentForwarding.value_or(false)))
        return std::nullopt;
    if (options.agentSource != kit::AgentSource::tidewell)
        return std::nullopt;
    throw kit::ProfileError(privateAgentNotRunning);
}

} // namespace app
