/*
 * EventLoop: the one poll(2) loop of a helper program. Descriptors are watched with one handler
 * each, timers run on the monotonic clock, and the signals a helper asks for (SIGHUP, SIGINT,
 * SIGTERM, SIGWINCH) arrive through a self-pipe as ordinary handlers. Linear setup code waits with
 * runUntil(), which throws HelperExit once the loop is stopped, so a SIGHUP ends the helper
 * wherever it waits. A console's interrupt (Ctrl-C) stops less: the loop goes on, but every wait
 * throws Interrupted while it stands, so no wait can miss it; only what must finish before the
 * work gives way (the replies already on their way) waits on, within a bound.
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <poll.h>
#include <span>
#include <vector>

namespace helper {

// Thrown by a wait of the loop while the interrupt stands.
struct Interrupted {};

// Something whose descriptors change from turn to turn (an SSH connection with its forwarding
// sockets): asked for its entries before each poll, handed them back with their results after
// it, on every turn, so it can also run its own deadlines.
class PollParticipant {
public:
    virtual ~PollParticipant() = default;
    virtual void collect(std::vector<pollfd> &fds) = 0;
    virtual void dispatch(std::span<const pollfd> fds) = 0;
    // Milliseconds until the participant needs a turn, or -1.
    virtual int timeoutMs() const { return -1; }
};

class EventLoop {
public:
    using Handler = std::function<void(short revents)>;
    using TimerId = std::uint64_t;
    using Clock = std::chrono::steady_clock;

    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop &) = delete;
    EventLoop &operator=(const EventLoop &) = delete;

    // One handler per descriptor; watching again replaces handler and events.
    void watch(int fd, short events, Handler handler);
    void setEvents(int fd, short events);
    void unwatch(int fd);

    TimerId after(std::chrono::milliseconds delay, std::function<void()> action);
    void cancel(TimerId id);

    // A participant stays joined until it leaves; it must leave before it is destroyed.
    void join(PollParticipant *participant) { participants_.push_back(participant); }
    void leave(PollParticipant *participant);

    // The signal's action runs in the loop, carried there by the self-pipe.
    void onSignal(int signal, std::function<void()> action);

    // Runs until stop() or `done` answers true; throws HelperExit when stopped, and Interrupted
    // while the interrupt stands (outside finishBy).
    void runUntil(const std::function<bool()> &done);
    // Runs until fd is ready for events (true) or the timeout passes (false), serving everything
    // else meanwhile; throws HelperExit when stopped. fd must not be watched already.
    bool waitFor(int fd, short events, std::chrono::milliseconds timeout);
    // The same until `given` answers true (false).
    bool waitFor(int fd, short events, const std::function<bool()> &given);
    void stop(int status);
    bool stopped() const { return stopped_; }

    // A console's interrupt: it stands until whoever handles it clears it.
    void interrupt() { interrupted_ = true; }
    bool interrupted() const { return interrupted_; }
    void clearInterrupt() { interrupted_ = false; }
    // Runs until `done` answers true (true) or the deadline passes (false), the interrupt held off
    // meanwhile: what interrupted work must finish before it gives way. Throws HelperExit when
    // stopped.
    bool finishBy(Clock::time_point deadline, const std::function<bool()> &done);

private:
    void turn();
    int nextTimeout() const;
    int timerTimeout() const;
    void runDueTimers();
    void drainSignals();

    struct Watch {
        short events;
        Handler handler;
    };
    struct Timer {
        Clock::time_point due;
        std::function<void()> action;
    };
    std::map<int, Watch> watches_;
    std::map<TimerId, Timer> timers_;
    std::map<int, std::function<void()>> signals_;
    std::vector<PollParticipant *> participants_;
    TimerId nextTimer_ = 1;
    int signalPipe_[2] = {-1, -1};
    bool stopped_ = false;
    bool interrupted_ = false;
    int finishing_ = 0; // finishBy calls under way
    int status_ = 0;
};

} // namespace helper
