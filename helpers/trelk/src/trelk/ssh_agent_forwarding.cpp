/*
 * Choosing and starting agent forwarding (ssh_agent_forwarding.h).
 */
#include "trelk/ssh_agent_forwarding.h"

#include <cstdlib>

namespace trelk {

AgentForwardingSettings AgentForwardingSettings::resolve(const helper::CommandLine &line,
                                                         const helper::StoredDefaults &defaults)
{
    AgentForwardingSettings s;
    s.wanted = line.agentForwarding.value_or(defaults.flag(CONF_AgentFwd));
    if (const char *socket = std::getenv("SSH_AUTH_SOCK"))
        s.socketPath = socket;
    return s;
}

std::unique_ptr<ssh::AgentRelay> startAgentForwarding(ssh::Connection &connection,
                                                      const AgentForwardingSettings &settings)
{
    if (!settings.wanted)
        return nullptr;
    if (settings.socketPath.empty()) {
        connection.log("Agent forwarding is not possible: no agent socket (SSH_AUTH_SOCK) is set");
        return nullptr;
    }
    connection.log("Agent forwarding enabled");
    return std::make_unique<ssh::AgentRelay>(connection, settings.socketPath);
}

} // namespace trelk
