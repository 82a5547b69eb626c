/*
 * The SOCKS negotiations of one connection's dynamic listeners that still wait for their
 * client's request. Each must be complete by a deadline, and only so many may wait at once, so
 * that local clients which connect and send nothing, or too little, cannot hold descriptors for
 * ever. forwarding.cpp begins one for each SOCKS client it accepts.
 */
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "ssh/connection/socket_relay.h"
#include "ssh/io/poll_source.h"

namespace ssh {

class SocksNegotiations {
public:
    // Held by the negotiation while it waits: dropping it (the request is complete, or the relay
    // is gone with its client) ends the wait.
    struct Waiting {
        SocketRelay *relay;
        size_t listener; // the owner's index of the listener that accepted the client
        Millis due;
    };
    using Ticket = std::shared_ptr<Waiting>;

    SocksNegotiations(size_t limit, Millis deadline) : limit_(limit), deadline_(deadline) {}

    // As many negotiations wait as may.
    bool full();
    Ticket begin(SocketRelay &relay, size_t listener, Millis now);
    // Closes the client of each negotiation whose deadline has passed; their listeners, in order.
    std::vector<size_t> expire(Millis now);
    std::optional<Millis> nextDeadline() const;

private:
    void forgetEnded();

    size_t limit_;
    Millis deadline_;
    std::deque<std::weak_ptr<Waiting>> waiting_; // in the order they began, and so of their deadlines
};

} // namespace ssh
