/*
 * AppModel::agentSocket: whether an SSH helper is pointed at the application's private agent
 * or keeps the agent its environment names. Choosing the private agent asks it for its socket,
 * which fails while it is not running.
 */
#include "app/application/app_model.h"

namespace app {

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
    return agent_.socketForConnection();
}

} // namespace app
