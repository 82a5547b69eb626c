/*
 * PollGroup: one connection's share of the program's poll loop. The transport's socket, through
 * its PollDriver, and every other PollSource (forwarding, agent relay, keepalives, SFTP streams)
 * give their entries in collect() and get them back with their results in dispatch(), and the
 * earliest of their timers is timeout_ms(). The owner joins it to its loop (helper::EventLoop in
 * trelk and in the tests) and says what runs after the socket was served (take the transport's
 * events) and after the sources (pump the connection layer).
 */
#pragma once

#include <poll.h>

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "ssh/io/poll_driver.h"
#include "ssh/io/poll_source.h"

namespace ssh {

class PollGroup {
public:
    // take_events runs after each step of the socket; pump after the sources have been served.
    PollGroup(PollDriver &driver, std::function<void()> take_events, std::function<void()> pump)
        : driver_(driver), takeEvents_(std::move(take_events)), pump_(std::move(pump))
    {
    }

    void add(PollSource *source) { sources_.push_back(source); }
    void remove(PollSource *source);

    // The socket's entry first, then each source's.
    void collect(std::vector<pollfd> &fds);
    // The entries collect() gave, with their results.
    void dispatch(std::span<const pollfd> fds);
    // Milliseconds until the transport or a source needs a turn, or -1.
    int timeoutMs() const;

private:
    PollDriver &driver_;
    std::function<void()> takeEvents_;
    std::function<void()> pump_;
    std::vector<PollSource *> sources_;
    std::vector<size_t> counts_;
};

} // namespace ssh
