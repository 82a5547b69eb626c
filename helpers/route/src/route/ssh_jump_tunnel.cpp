/*
 * The direct-tcpip stream through a jump host (ssh_jump_tunnel.h).
 */
#include "route/ssh_jump_tunnel.h"

#include "helper/helper_exit.h"

#include "ssh/base/bytes.h"
#include "ssh/connection/local_sockets.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace route {

JumpTunnel::JumpTunnel(ssh::Connection &jump, const std::string &host, std::uint16_t port)
{
    const std::string destination = ssh::endpointText(host, port);
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0)
        throw helper::FatalError("Cannot reach " + destination +
                                 " through the jump host: " + std::strerror(errno));
    stream_ = pair[1];
    ssh::SocketRelay &relay = relays_.add(std::make_unique<ssh::SocketRelay>(pair[0], false));
    relay.onOpen = [this, &jump, destination](ssh::SocketRelay &, bool ok, const std::string &why) {
        opened_ = ok;
        failure_ = ok ? "" : why;
        jump.log(ok ? "Jump host opened a channel to " + destination
                    : "Jump host refused a channel to " + destination + ": " + why);
    };

    // The originator fields name no real peer: the stream starts inside this program.
    ssh::Bytes fields;
    ssh::Writer w(fields);
    w.string(host);
    w.u32(port);
    w.string("127.0.0.1");
    w.u32(0);
    ssh::Channel *channel = jump.openChannel("direct-tcpip", fields, &relay);
    if (!channel) {
        ::close(stream_);
        throw helper::FatalError("Cannot reach " + destination +
                                 " through the jump host: too many channels are open");
    }
    relay.attach(channel);
}

JumpTunnel::~JumpTunnel()
{
    if (stream_ >= 0)
        ::close(stream_);
}

int JumpTunnel::takeStream()
{
    int fd = stream_;
    stream_ = -1;
    return fd;
}

} // namespace route
