/*
 * The hand-over points of ssh_hooks.h: the jump host's own login (ssh_login.h) with a
 * direct-tcpip tunnel (ssh_jump_tunnel.h) to the destination, and the forwarding rules and agent
 * relay (ssh_forwarding_rules.h, ssh_agent_forwarding.h) served in the destination link's loop.
 */
#include "trelk/ssh_hooks.h"

#include "helper/helper_exit.h"
#include "trelk/ssh_jump_tunnel.h"
#include "trelk/ssh_login.h"
#include "trelk/tcp_connection.h"

#include "ssh/connection/local_sockets.h"

#include <vector>

namespace trelk {

namespace {

// Forwarding listeners and the agent relay, served in the destination link's loop for as long as
// the session runs.
class ForwardingCarrier : public SshCarrier {
public:
    ForwardingCarrier(SshLink &link, std::unique_ptr<ssh::Forwarding> forwarding,
                      std::unique_ptr<ssh::AgentRelay> agent)
        : link_(link), forwarding_(std::move(forwarding)), agent_(std::move(agent))
    {
        for (ssh::PollSource *source : sources())
            link_.addSource(source);
    }
    ~ForwardingCarrier() override
    {
        for (ssh::PollSource *source : sources())
            link_.removeSource(source);
    }

private:
    std::vector<ssh::PollSource *> sources() const
    {
        std::vector<ssh::PollSource *> all;
        if (forwarding_)
            all.push_back(forwarding_.get());
        if (agent_)
            all.push_back(agent_.get());
        return all;
    }

    SshLink &link_;
    std::unique_ptr<ssh::Forwarding> forwarding_;
    std::unique_ptr<ssh::AgentRelay> agent_;
};

// The jump host's authenticated link and the tunnel through it, which goes first.
class JumpCarrier : public SshCarrier {
public:
    explicit JumpCarrier(std::unique_ptr<SshLink> link) : link_(std::move(link))
    {
        // From here on the jump host's connection serves only the tunnel; its end ends the session.
        link_->onEvent([](ssh::Event &event) {
            if (auto *closed = std::get_if<ssh::event::Closed>(&event))
                throw helper::FatalError("SSH jump host: " + closedSentence(*closed));
        });
    }
    ~JumpCarrier() override
    {
        if (tunnel_)
            link_->removeSource(tunnel_.get());
        tunnel_.reset();
        link_.reset();
    }

    // The destination's stream, once the jump host opened the channel. Throws FatalError when
    // it refuses.
    int open(helper::EventLoop &loop, const std::string &host, std::uint16_t port)
    {
        tunnel_ = std::make_unique<JumpTunnel>(link_->connection(), host, port);
        link_->addSource(tunnel_.get());
        JumpTunnel &tunnel = *tunnel_;
        loop.runUntil([&tunnel] { return tunnel.opened().has_value(); });
        if (!*tunnel.opened())
            throw helper::FatalError("The SSH jump host could not reach " + ssh::endpoint_text(host, port) +
                                     ": " + tunnel.failure());
        return tunnel.takeStream();
    }

private:
    std::unique_ptr<SshLink> link_;
    std::unique_ptr<JumpTunnel> tunnel_;
};

} // namespace

SshStream openThroughJumpHost(helper::EventLoop &loop, helper::EventClient &events, const SessionSettings &settings)
{
    const ProxySettings &proxy = settings.proxy;
    events.log("Connecting to SSH jump host at " + proxy.host + " port " + std::to_string(proxy.port));
    int fd = connectTcp(loop, {proxy.host, proxy.port, helper::Family::any, settings.tcpNoDelay,
                               settings.tcpKeepalives});
    SshEndpoint endpoint;
    endpoint.scope = SshScope::jumpHost;
    endpoint.host = proxy.host;
    endpoint.port = proxy.port;
    endpoint.user = proxy.jumpUsername;
    endpoint.keyFile = proxy.jumpKeyFile;
    SshLoginResult login = loginSsh(loop, events, settings.ssh, endpoint, fd, "");

    auto carrier = std::make_unique<JumpCarrier>(std::move(login.link));
    SshStream stream;
    stream.fd = carrier->open(loop, settings.host, static_cast<std::uint16_t>(settings.port));
    stream.carrier = std::move(carrier);
    stream.answeredPrompts = login.answeredPrompts;
    events.log("Connected to " + settings.host + " through the SSH jump host");
    return stream;
}

std::unique_ptr<SshCarrier> startLinkForwarding(const SshSettings &settings, SshLink &link, bool &agentForwarding)
{
    std::unique_ptr<ssh::Forwarding> forwarding = startForwarding(link.connection(), settings.forwarding);
    std::unique_ptr<ssh::AgentRelay> agent = startAgentForwarding(link.connection(), settings.agentForwarding);
    agentForwarding = agent != nullptr;
    if (!forwarding && !agent)
        return nullptr;
    return std::make_unique<ForwardingCarrier>(link, std::move(forwarding), std::move(agent));
}

} // namespace trelk
