/*
 * EventLoop: the one poll(2) loop of a helper program. Descriptors are watched with one handler
 * each, timers run on the monotonic clock, and SIGHUP and SIGWINCH arrive through a self-pipe
 * as ordinary handlers. Linear setup code waits with runUntil(), which throws HelperExit once the
 * loop is stopped, so a SIGHUP ends the helper wherever it waits.
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>

namespace helper {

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

    // SIGHUP and SIGWINCH only (the self-pipe carries those two).
    void onSignal(int signal, std::function<void()> action);

    // Runs until stop() or `done` answers true; throws HelperExit when stopped.
    void runUntil(const std::function<bool()> &done);
    // Runs until stop(); returns the status given to it.
    int run();
    void stop(int status);
    bool stopped() const { return stopped_; }

private:
    void turn();
    int nextTimeout() const;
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
    TimerId nextTimer_ = 1;
    int signalPipe_[2] = {-1, -1};
    bool stopped_ = false;
    int status_ = 0;
};

} // namespace helper
