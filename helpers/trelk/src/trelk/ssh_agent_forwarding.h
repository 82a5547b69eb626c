/*
 * Agent forwarding of an SSH session (-A / -a, else the stored default): the server's agent
 * channels go to the agent socket named by SSH_AUTH_SOCK through the library's AgentRelay
 * (ssh/connection/agent_relay.h). Each channel connects afresh, so the server sees the agent as
 * it is now: keys removed are gone, and a stopped agent refuses every channel.
 */
#pragma once

#include "helper/command_line.h"
#include "helper/stored_defaults.h"

#include "ssh/connection/agent_relay.h"

#include <memory>
#include <string>

namespace trelk {

struct AgentForwardingSettings {
    bool wanted = false;
    std::string socketPath; // SSH_AUTH_SOCK; empty when unset

    static AgentForwardingSettings resolve(const helper::CommandLine &line,
                                           const helper::StoredDefaults &defaults);
};

// The relay for the server's agent channels, or nothing when forwarding is off or no agent
// socket is named (which is logged). The session asks the server to forward the agent exactly
// when there is a relay; nothing ever falls back to another agent.
std::unique_ptr<ssh::AgentRelay> startAgentForwarding(ssh::Connection &connection,
                                                      const AgentForwardingSettings &settings);

} // namespace trelk
