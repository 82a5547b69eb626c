/*
 * Resolving trelk's SSH session options (ssh_session_options.h).
 */
#include "trelk/ssh_session_options.h"

namespace trelk {

SshSessionOptions SshSessionOptions::resolve(const helper::CommandLine &line,
                                             const std::optional<kit::TransportOverrides> &transport,
                                             const helper::StoredDefaults &d)
{
    SshSessionOptions s;
    s.allocatePty = line.allocatePty.value_or(!d.flag(CONF_NoPTY));
    s.noShell = d.flag(CONF_SshNoShell) || line.noShell;
    if (line.remoteCommand)
        s.remoteCommand = line.remoteCommand;
    else if (std::string command = d.text(CONF_RemoteCommand); !command.empty())
        s.remoteCommand = command;
    s.forwarding = ForwardingSettings::resolve(line, transport, d);
    s.agentForwarding = AgentForwardingSettings::resolve(line, d);
    return s;
}

} // namespace trelk
