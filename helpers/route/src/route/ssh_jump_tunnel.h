/*
 * JumpTunnel: the byte stream to the destination through an SSH jump host. It opens a
 * direct-tcpip channel on the jump host's authenticated ssh::Connection and joins it to one end
 * of a socket pair (ssh/connection/socket_relay.h); the other end is the stream the destination's
 * own SSH connection runs over, as if it were the TCP socket. A PollSource on the jump host's loop.
 */
#pragma once

#include "ssh/connection/connection.h"
#include "ssh/connection/socket_relay.h"
#include "ssh/io/poll_source.h"

#include <cstdint>
#include <optional>
#include <string>

namespace route {

class JumpTunnel final : public ssh::PollSource {
public:
    // Throws FatalError when no channel can be opened at all.
    JumpTunnel(ssh::Connection &jump, const std::string &host, std::uint16_t port);
    ~JumpTunnel() override;
    JumpTunnel(const JumpTunnel &) = delete;
    JumpTunnel &operator=(const JumpTunnel &) = delete;

    // The destination's end of the stream, once; the caller owns it. Bytes written before the
    // channel opens wait in the socket pair.
    int takeStream();
    // Absent until the jump host answers; false with failure() when it refused the channel.
    const std::optional<bool> &opened() const { return opened_; }
    const std::string &failure() const { return failure_; }

    void collect(std::vector<pollfd> &fds) override { relays_.collect(fds); }
    void dispatch(std::span<const pollfd> fds) override { relays_.dispatch(fds); }

private:
    ssh::RelaySet relays_;
    int stream_ = -1;
    std::optional<bool> opened_;
    std::string failure_;
};

} // namespace route
