/*
 * The forwarding rules and agent relay (ssh_forwarding_rules.h, ssh_agent_forwarding.h) served in
 * the destination link's loop (ssh_hooks.h).
 */
#include "trelk/ssh_hooks.h"

#include <vector>

namespace trelk {

namespace {

// Forwarding listeners and the agent relay, served in the destination link's loop for as long as
// the session runs.
class ForwardingCarrier : public route::SshCarrier {
public:
    ForwardingCarrier(route::SshLink &link, std::unique_ptr<ssh::Forwarding> forwarding,
                      std::unique_ptr<ssh::AgentRelay> agent)
        : forwarding_(std::move(forwarding)), agent_(std::move(agent))
    {
        if (forwarding_)
            served_.push_back(link.addSource(*forwarding_));
        if (agent_)
            served_.push_back(link.addSource(*agent_));
    }

private:
    std::unique_ptr<ssh::Forwarding> forwarding_;
    std::unique_ptr<ssh::AgentRelay> agent_;
    std::vector<helper::Registration> served_; // undone before the sources go
};

} // namespace

std::unique_ptr<route::SshCarrier> startLinkForwarding(const SshSessionOptions &options, route::SshLink &link,
                                                       bool &agentForwarding)
{
    std::unique_ptr<ssh::Forwarding> forwarding = startForwarding(link.connection(), options.forwarding);
    std::unique_ptr<ssh::AgentRelay> agent = startAgentForwarding(link.connection(), options.agentForwarding);
    agentForwarding = agent != nullptr;
    if (!forwarding && !agent)
        return nullptr;
    return std::make_unique<ForwardingCarrier>(link, std::move(forwarding), std::move(agent));
}

} // namespace trelk
