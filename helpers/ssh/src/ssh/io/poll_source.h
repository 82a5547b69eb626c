/*
 * Something with descriptors or timers in a connection's PollGroup (io/poll_group.h): forwarding
 * listeners and relays, the agent relay, keepalives. collect() appends its pollfd entries and
 * dispatch() gets the same entries back with their revents.
 */
#pragma once

#include <poll.h>

#include <chrono>
#include <optional>
#include <span>
#include <vector>

#include "ssh/transport/transport.h"

namespace ssh {

// The clock of nextDeadline(): the steady clock, in milliseconds.
inline Millis steadyNow()
{
    return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now().time_since_epoch());
}

class PollSource {
public:
    virtual ~PollSource() = default;
    virtual void collect(std::vector<pollfd> &) {}
    virtual void dispatch(std::span<const pollfd>) {}
    virtual std::optional<Millis> nextDeadline() const { return std::nullopt; }
    virtual void tick() {}
};

} // namespace ssh
