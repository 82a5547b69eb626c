/*
 * UrgentByteTaker: takes a TCP socket's urgent byte in the SIGURG handler, the moment the kernel
 * has it, and hands it to the event loop through a pipe of its own. A read that reaches the
 * urgent mark steps over the byte and the kernel forgets it, and a check of the mark just before
 * the read leaves a gap in which the byte can still land; the signal, sent as the byte comes
 * in, closes that gap. The byte itself travels in the pipe, as the handler must take it. One per
 * process, as the signal is.
 */
#pragma once

#include "helper/event_loop.h"

#include <csignal>
#include <functional>

namespace trelk {

class UrgentByteTaker {
public:
    UrgentByteTaker(helper::EventLoop &loop, int socket, std::function<void(unsigned char)> urgent);
    ~UrgentByteTaker();
    UrgentByteTaker(const UrgentByteTaker &) = delete;
    UrgentByteTaker &operator=(const UrgentByteTaker &) = delete;

    // Takes an urgent byte that waits now: one whose mark came ahead of it, so that it arrived
    // after the signal.
    void takeWaiting();

private:
    void drain();

    helper::EventLoop &loop_;
    int socket_;
    std::function<void(unsigned char)> urgent_;
    int pipe_[2] = {-1, -1};
    struct sigaction previous_ {};
    helper::Registration watched_;
};

} // namespace trelk
