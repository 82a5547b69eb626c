/*
 * The thin adapter between a connected non-blocking socket and the socket-free Transport: it says
 * what to poll for and how long to wait, and on each step reads what arrived (or decodes what an
 * earlier read left), writes what is pending and runs the transport's timer. It owns the
 * descriptor and closes it.
 */
#pragma once

#include <poll.h>

#include <functional>

#include "ssh/transport/transport.h"

namespace ssh {

class PollDriver {
public:
    // fd is made non-blocking and close-on-exec. decoded runs after each call that gave the
    // transport input or decoded what waited, before the next: there the owner takes the events
    // and holds input if they are too many, so a step stops within one call's decoding
    // (Transport::decodedPerCall) of the hold.
    PollDriver(int fd, Transport &transport, std::function<void()> decoded = {});
    ~PollDriver();
    PollDriver(const PollDriver &) = delete;
    PollDriver &operator=(const PollDriver &) = delete;

    int fd() const { return fd_; }
    short events() const;
    // The loop's entry for the socket: with nothing to wait for its descriptor is left out (-1),
    // so a peer's hang-up does not wake the loop while reading is held and what it sent before
    // waits to be read. While the host key or a re-exchange's weak algorithms wait for a decision
    // the socket is read on as far as the transport keeps (Transport::keptWhileDeciding); once it
    // stops, the hang-up is watched
    // (POLLRDHUP, which comes without the data being read) and ends the connection: nothing more
    // could be taken from the server, and the question is no use once it has gone.
    pollfd pollEntry() const;
    // Milliseconds until the transport's next timer, or -1 for none; 0 while received packets
    // wait to be decoded and reading is not held.
    int timeoutMs() const;
    void step(short revents);
    // The transport has closed and everything it had to send is written (or cannot be).
    bool finished() const;
    // Stops reading and decoding (the caller's queue of events is full) until released, the
    // transport's deadlines on the server standing still meanwhile; reading also waits while the
    // transport would take nothing or its output waits unsent (Transport::wantsInput).
    void holdInput(bool held);

private:
    bool reading() const;
    bool watchingHangUp() const;
    void readAvailable(bool readable);
    void writePending();

    void decodedOne();

    int fd_;
    Transport &transport_;
    std::function<void()> decoded_;
    bool writeFailed_ = false;
    bool inputHeld_ = false;
};

} // namespace ssh
