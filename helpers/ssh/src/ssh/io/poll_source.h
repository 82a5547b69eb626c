/*
 * Something with descriptors or timers in a connection's PollGroup (io/poll_group.h): forwarding
 * listeners and relays, the agent relay, keepalives. collect() appends its pollfd entries and
 * dispatch() gets the same entries back with their revents.
 */
#pragma once

#include <poll.h>

#include <optional>
#include <span>
#include <vector>

#include "ssh/transport/transport.h"

namespace ssh {

class PollSource {
public:
    virtual ~PollSource() = default;
    virtual void collect(std::vector<pollfd> &) {}
    virtual void dispatch(std::span<const pollfd>) {}
    virtual std::optional<Millis> nextDeadline() const { return std::nullopt; }
    virtual void tick() {}
};

} // namespace ssh
