/*
 * EventLoop: the one poll(2) loop of a helper program. Descriptors are watched with one acting
 * handler each, timers run on the monotonic clock, and the signals a helper asks for (SIGHUP, SIGINT,
 * SIGTERM, SIGWINCH) arrive through a self-pipe as ordinary handlers. Linear setup code waits with
 * runUntil(), which throws HelperExit once the loop is stopped, so a SIGHUP ends the helper
 * wherever it waits. A console's interrupt (Ctrl-C) stops less: the loop goes on, but every wait
 * not yet met throws Interrupted while it stands, so no wait can miss it; only what must finish
 * before the work gives way (the replies already on their way) waits on, for as long as the peer
 * keeps answering. The interrupt belongs to the registration that lets a signal raise it: it never
 * outlasts that registration, so the helper's end never sees it.
 * Every watch, timer, signal action and participant is held by the Registration the loop hands
 * out, and undone when it goes: the end's drain, which runs the loop after the body's objects
 * are gone, never calls one of them. A second watch of a descriptor, or a second action of a
 * signal, acts over the first until its own registration goes. A signal no registration holds
 * any more has its default action again. The loop outlives every registration it hands out.
 */
#pragma once

#include "helper/registration.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <poll.h>
#include <span>
#include <vector>

namespace helper {

// Thrown by a wait of the loop while the interrupt stands. Whoever holds the interrupt catches it;
// one that escaped all the same ends the helper as any failure does.
struct Interrupted : std::exception {
    const char *what() const noexcept override { return "The command was cancelled."; }
};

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

class EventLoop : private Registration::Owner {
public:
    using Handler = std::function<void(short revents)>;
    using Clock = std::chrono::steady_clock;

    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop &) = delete;
    EventLoop &operator=(const EventLoop &) = delete;

    // The acting watch of a descriptor is its newest; setEvents changes that one's events.
    [[nodiscard]] Registration watch(int fd, short events, Handler handler);
    void setEvents(int fd, short events);

    // Runs once, unless its registration went before.
    [[nodiscard]] Registration after(std::chrono::milliseconds delay, std::function<void()> action);

    // The participant takes part in every turn while its registration lasts.
    [[nodiscard]] Registration join(PollParticipant &participant);

    // The signal's action runs in the loop, carried there by the self-pipe. The newest of a
    // signal acts.
    [[nodiscard]] Registration onSignal(int signal, std::function<void()> action);

    // Runs until stop() or `done` answers true; throws HelperExit when stopped, and Interrupted
    // while the interrupt stands (outside finishWhileHeard) and `done` is not yet true: an answer
    // that has come is taken.
    void runUntil(const std::function<bool()> &done);
    // The wait before new work (room for a request, for the next line): the same, but while the
    // interrupt stands it throws even once `room` holds, so no new work begins.
    void runUntilRoom(const std::function<bool()> &room);
    // Runs until fd is ready for events (true) or the timeout passes (false), serving everything
    // else meanwhile; throws HelperExit when stopped. Another watch of fd waits meanwhile.
    bool waitFor(int fd, short events, std::chrono::milliseconds timeout);
    // The same until `given` answers true (false).
    bool waitFor(int fd, short events, const std::function<bool()> &given);
    void stop(int status);
    bool stopped() const { return stopped_; }

    // A console's interrupt: while the registration lasts, `signal` raises it (after `action`,
    // when given), and it stands until the holder, having handled it, clears it, or until the
    // registration goes.
    [[nodiscard]] Registration interruptOn(int signal, std::function<void()> action = {});
    bool interrupted() const { return interrupted_; }
    void clearInterrupt() { interrupted_ = false; }
    // What interrupted work must finish before it gives way: runs until `done` answers true (true),
    // the interrupt held off meanwhile, or until the peer has been silent for `silence` (false).
    // `heard` counts what the peer has sent; the silence counts from its last change, or from the
    // call. The waits of one cancel follow each other with no turn of the loop between them, each
    // ending at a reply or at once, so together they give the peer one silence, never one each.
    // Throws HelperExit when stopped.
    bool finishWhileHeard(std::chrono::milliseconds silence, const std::function<std::uint64_t()> &heard,
                          const std::function<bool()> &done);

private:
    void release(std::uint64_t id) noexcept override;
    std::uint64_t addSignal(int signal, std::function<void()> action);
    // The interrupt cuts the wait under way: it stands, and no finishing wait holds it off.
    bool interruptCuts() const { return interrupted_ && finishing_ == 0; }
    void turn();
    int nextTimeout() const;
    int timerTimeout() const;
    void runDueTimers();
    void drainSignals();
    // The actions of the signals that came since the last turn, so that a wait met without a
    // turn (a console's output with room at each batch) still sees a Ctrl-C or a SIGTERM.
    void takeArrivedSignals();
    bool stillJoined(std::uint64_t id) const;

    struct Watch {
        short events;
        Handler handler;
    };
    struct Timer {
        Clock::time_point due;
        std::function<void()> action;
    };
    struct Joined {
        std::uint64_t id;
        PollParticipant *participant;
    };
    NewestActs<int, Watch> watches_;
    std::map<std::uint64_t, Timer> timers_;
    NewestActs<int, std::function<void()>> signals_;
    std::vector<Joined> participants_;
    std::uint64_t nextId_ = 1; // one count for every kind of registration
    int signalPipe_[2] = {-1, -1};
    bool stopped_ = false;
    bool interrupted_ = false;
    std::vector<std::uint64_t> interrupters_; // the registrations of interruptOn
    int finishing_ = 0; // finishWhileHeard calls under way
    int status_ = 0;
};

} // namespace helper
