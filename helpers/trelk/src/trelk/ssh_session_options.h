/*
 * SshSessionOptions: what trelk does on an SSH connection once the shared route (route/) logged
 * in: the session channel (pseudo-terminal, shell, command or none), the forwarding rules and
 * agent forwarding. Resolved like the route's settings: the stored "Default Settings" first,
 * then the transport line, then the command line.
 */
#pragma once

#include "helper/command_line.h"
#include "helper/stored_defaults.h"
#include "trelk/ssh_agent_forwarding.h"
#include "trelk/ssh_forwarding_rules.h"

#include "kit/records/transport_overrides.h"

#include <optional>
#include <string>

namespace trelk {

struct SshSessionOptions {
    bool allocatePty = true;
    bool noShell = false; // forwarding only
    std::optional<std::string> remoteCommand;
    ForwardingSettings forwarding;
    AgentForwardingSettings agentForwarding;

    // Throws FatalError for a forwarding rule that cannot be read.
    static SshSessionOptions resolve(const helper::CommandLine &line,
                                     const std::optional<kit::TransportOverrides> &transport,
                                     const helper::StoredDefaults &defaults);
};

} // namespace trelk
