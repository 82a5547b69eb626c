/*
 * The helper's poll loop (event_loop.h). Signal handlers only write the signal's number to a
 * non-blocking close-on-exec pipe; the loop reads it and runs the registered action.
 */
#include "helper/event_loop.h"

#include "helper/helper_exit.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <algorithm>
#include <vector>

namespace helper {

namespace {

int signalWriteEnd = -1;

void relaySignal(int signal)
{
    int saved = errno;
    unsigned char byte = static_cast<unsigned char>(signal);
    if (signalWriteEnd >= 0)
        (void)!::write(signalWriteEnd, &byte, 1);
    errno = saved;
}

} // namespace

EventLoop::EventLoop()
{
    if (::pipe2(signalPipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        throw FatalError("Unable to create the signal pipe.");
    signalWriteEnd = signalPipe_[1];
    std::signal(SIGPIPE, SIG_IGN);
    watch(signalPipe_[0], POLLIN, [this](short) { drainSignals(); });
}

EventLoop::~EventLoop()
{
    for (auto &entry : signals_)
        std::signal(entry.first, SIG_DFL);
    signalWriteEnd = -1;
    ::close(signalPipe_[0]);
    ::close(signalPipe_[1]);
}

void EventLoop::watch(int fd, short events, Handler handler)
{
    watches_[fd] = Watch{events, std::move(handler)};
}

void EventLoop::setEvents(int fd, short events)
{
    auto it = watches_.find(fd);
    if (it != watches_.end())
        it->second.events = events;
}

void EventLoop::unwatch(int fd) { watches_.erase(fd); }

EventLoop::TimerId EventLoop::after(std::chrono::milliseconds delay, std::function<void()> action)
{
    TimerId id = nextTimer_++;
    timers_[id] = Timer{Clock::now() + delay, std::move(action)};
    return id;
}

void EventLoop::cancel(TimerId id) { timers_.erase(id); }

void EventLoop::leave(PollParticipant *participant) { std::erase(participants_, participant); }

void EventLoop::onSignal(int signal, std::function<void()> action)
{
    signals_[signal] = std::move(action);
    struct sigaction sa {};
    sa.sa_handler = relaySignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(signal, &sa, nullptr);
}

void EventLoop::drainSignals()
{
    unsigned char bytes[64];
    ssize_t n;
    while ((n = ::read(signalPipe_[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < n; i++) {
            auto it = signals_.find(bytes[i]);
            if (it != signals_.end())
                it->second();
        }
    }
}

int EventLoop::nextTimeout() const
{
    int wait = timerTimeout();
    for (const PollParticipant *participant : participants_) {
        int own = participant->timeoutMs();
        if (own >= 0 && (wait < 0 || own < wait))
            wait = own;
    }
    return wait;
}

int EventLoop::timerTimeout() const
{
    if (timers_.empty())
        return -1;
    auto soonest = timers_.begin()->second.due;
    for (const auto &entry : timers_)
        soonest = std::min(soonest, entry.second.due);
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(soonest - Clock::now());
    return wait.count() < 0 ? 0 : static_cast<int>(std::min<long long>(wait.count(), 60000) + 1);
}

void EventLoop::runDueTimers()
{
    auto now = Clock::now();
    std::vector<TimerId> due;
    for (const auto &entry : timers_)
        if (entry.second.due <= now)
            due.push_back(entry.first);
    for (TimerId id : due) {
        auto it = timers_.find(id);
        if (it == timers_.end())
            continue; // cancelled by an earlier timer
        auto action = std::move(it->second.action);
        timers_.erase(it);
        action();
    }
}

void EventLoop::turn()
{
    std::vector<pollfd> fds;
    fds.reserve(watches_.size());
    for (const auto &entry : watches_)
        fds.push_back(pollfd{entry.first, entry.second.events, 0});
    const std::size_t watched = fds.size();
    std::vector<PollParticipant *> participants = participants_;
    std::vector<std::size_t> starts;
    for (PollParticipant *participant : participants) {
        starts.push_back(fds.size());
        participant->collect(fds);
    }
    starts.push_back(fds.size());
    int ready = ::poll(fds.data(), fds.size(), nextTimeout());
    if (ready < 0 && errno != EINTR)
        throw FatalError("The event loop failed.");
    for (std::size_t i = 0; i < participants.size(); i++) {
        if (stopped_)
            return;
        // One that left during this turn (an earlier participant ended it) is not called.
        if (std::find(participants_.begin(), participants_.end(), participants[i]) == participants_.end())
            continue;
        participants[i]->dispatch(std::span<const pollfd>(fds.data() + starts[i], starts[i + 1] - starts[i]));
    }
    for (std::size_t i = 0; i < watched; i++) {
        const pollfd &p = fds[i];
        if (stopped_)
            return;
        if (p.revents == 0)
            continue;
        auto it = watches_.find(p.fd);
        if (it == watches_.end())
            continue; // unwatched by an earlier handler in this turn
        Handler handler = it->second.handler; // the handler may replace itself
        handler(p.revents);
    }
    if (!stopped_)
        runDueTimers();
}

void EventLoop::runUntil(const std::function<bool()> &done)
{
    for (;;) {
        if (stopped_)
            throw HelperExit{status_};
        if (interrupted_ && finishing_ == 0)
            throw Interrupted{};
        if (done())
            return;
        turn();
    }
}

bool EventLoop::waitFor(int fd, short events, std::chrono::milliseconds timeout)
{
    bool expired = false;
    TimerId timer = after(timeout, [&] { expired = true; });
    try {
        bool ready = waitFor(fd, events, [&] { return expired; });
        cancel(timer);
        return ready;
    } catch (...) {
        cancel(timer);
        throw;
    }
}

bool EventLoop::waitFor(int fd, short events, const std::function<bool()> &given)
{
    bool ready = false;
    watch(fd, events, [&](short) { ready = true; });
    try {
        runUntil([&] { return ready || given(); });
    } catch (...) {
        unwatch(fd);
        throw;
    }
    unwatch(fd);
    return ready;
}

bool EventLoop::finishBy(Clock::time_point deadline, const std::function<bool()> &done)
{
    bool expired = false;
    TimerId timer =
        after(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()), [&] { expired = true; });
    finishing_++;
    try {
        runUntil([&] { return expired || done(); });
    } catch (...) {
        finishing_--;
        cancel(timer);
        throw;
    }
    finishing_--;
    cancel(timer);
    return done();
}

void EventLoop::stop(int status)
{
    if (!stopped_) {
        stopped_ = true;
        status_ = status;
    }
}

} // namespace helper
