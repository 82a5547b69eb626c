/*
 * The hand-over points of ssh_hooks.h in their plain form: no jump host and no forwarding.
 */
#include "trelk/ssh_hooks.h"

#include "helper/helper_exit.h"

namespace trelk {

SshStream openThroughJumpHost(helper::EventLoop &, helper::EventClient &, const SessionSettings &)
{
    throw helper::FatalError("SSH jump hosts are not available in this build of trelk yet.");
}

std::unique_ptr<SshCarrier> startForwarding(helper::EventLoop &, helper::EventClient &events,
                                            const SessionSettings &settings, SshLink &, bool &agentForwarding)
{
    agentForwarding = false;
    if (!settings.ssh.forwardings.empty() || settings.ssh.agentForwarding)
        events.log("Port and agent forwarding are not available in this build of trelk yet");
    return nullptr;
}

} // namespace trelk
