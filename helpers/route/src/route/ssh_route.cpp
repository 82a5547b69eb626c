/*
 * Opening the SSH byte stream (ssh_route.h).
 */
#include "route/ssh_route.h"

#include "helper/helper_exit.h"
#include "route/proxy_client.h"
#include "route/ssh_jump_tunnel.h"
#include "route/ssh_login.h"
#include "route/tcp_connection.h"

#include "ssh/connection/local_sockets.h"

namespace route {

namespace {

// The jump host's authenticated link and the tunnel through it, which goes first.
class JumpCarrier : public SshCarrier {
public:
    explicit JumpCarrier(std::unique_ptr<SshLink> link) : link_(std::move(link))
    {
        // From here on the jump host's connection serves only the tunnel; its end ends the session.
        linkEvents_ = link_->onEvent([](ssh::Event &event) {
            if (auto *closed = std::get_if<ssh::event::Closed>(&event))
                throw ConnectionEnded("SSH jump host: " + closedSentence(*closed));
        });
    }

    // The destination's stream, once the jump host opened the channel. Throws FatalError when
    // it refuses.
    int open(helper::EventLoop &loop, const std::string &host, std::uint16_t port)
    {
        tunnel_ = std::make_unique<JumpTunnel>(link_->connection(), host, port);
        tunneled_ = link_->addSource(*tunnel_);
        JumpTunnel &tunnel = *tunnel_;
        loop.runUntil([&tunnel] { return tunnel.opened().has_value(); });
        if (!*tunnel.opened())
            throw helper::FatalError("The SSH jump host could not reach " + ssh::endpointText(host, port) +
                                     ": " + tunnel.failure());
        return tunnel.takeStream();
    }

private:
    // Members go in reverse order: the tunnel before the link, each registration before what it names.
    std::unique_ptr<SshLink> link_;
    helper::Registration linkEvents_;
    std::unique_ptr<JumpTunnel> tunnel_;
    helper::Registration tunneled_;
};

} // namespace

SshStream openThroughJumpHost(helper::EventLoop &loop, helper::EventClient &events,
                              const SessionSettings &settings)
{
    const ProxySettings &proxy = settings.proxy;
    events.log("Connecting to SSH jump host at " + proxy.host + " port " + std::to_string(proxy.port));
    int fd = connectTcp(
        loop, {proxy.host, proxy.port, helper::Family::any, settings.tcpNoDelay, settings.tcpKeepalives});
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

SshStream openSshStream(helper::EventLoop &loop, helper::EventClient &events, const SessionSettings &settings)
{
    if (settings.proxy.kind == ProxyKind::sshJump)
        return openThroughJumpHost(loop, events, settings);
    OpenedConnection opened = openConnection(loop, events, settings);
    events.log("Connected to " + settings.host);
    SshStream stream;
    stream.fd = opened.fd;
    stream.firstBytes = std::move(opened.firstBytes);
    return stream;
}

SshEndpoint destinationEndpoint(const SessionSettings &settings)
{
    SshEndpoint endpoint;
    endpoint.host = settings.host;
    endpoint.port = settings.port;
    endpoint.user = settings.user;
    endpoint.keyFile = settings.ssh.keyFile;
    endpoint.certificateFile = settings.ssh.certificateFile;
    endpoint.hostKeyPins = settings.ssh.hostKeyPins;
    return endpoint;
}

} // namespace route
