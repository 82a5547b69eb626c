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
#include <atomic>
#include <vector>

namespace helper {

namespace {

int signalWriteEnd = -1;
// Set once a signal's byte is in the pipe: a wait already met takes it before it answers.
std::atomic<bool> signalArrived = false; // the handler may run on any thread
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may touch only a lock-free atomic");

void relaySignal(int signal)
{
    int saved = errno;
    unsigned char byte = static_cast<unsigned char>(signal);
    if (signalWriteEnd >= 0)
        (void)!::write(signalWriteEnd, &byte, 1);
    signalArrived = true;
    errno = saved;
}

} // namespace

EventLoop::EventLoop()
{
    if (::pipe2(signalPipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        throw FatalError("Unable to create the signal pipe.");
    signalWriteEnd = signalPipe_[1];
    std::signal(SIGPIPE, SIG_IGN);
    // The loop's own watch, for its whole life: no handle holds it.
    watches_.add(signalPipe_[0], nextId_++, Watch{POLLIN, [this](short) { drainSignals(); }});
}

EventLoop::~EventLoop()
{
    signals_.forEachActing([](int signal, const auto &) { std::signal(signal, SIG_DFL); });
    signalWriteEnd = -1;
    ::close(signalPipe_[0]);
    ::close(signalPipe_[1]);
}

Registration EventLoop::watch(int fd, short events, Handler handler)
{
    const std::uint64_t id = nextId_++;
    watches_.add(fd, id, Watch{events, std::move(handler)});
    return Registration(*this, id);
}

void EventLoop::setEvents(int fd, short events)
{
    if (auto *watch = watches_.acting(fd))
        watch->value.events = events;
}

Registration EventLoop::after(std::chrono::milliseconds delay, std::function<void()> action)
{
    const std::uint64_t id = nextId_++;
    timers_[id] = Timer{Clock::now() + delay, std::move(action)};
    return Registration(*this, id);
}

Registration EventLoop::join(PollParticipant &participant)
{
    const std::uint64_t id = nextId_++;
    participants_.push_back(Joined{id, &participant});
    return Registration(*this, id);
}

Registration EventLoop::onSignal(int signal, std::function<void()> action)
{
    return Registration(*this, addSignal(signal, std::move(action)));
}

Registration EventLoop::interruptOn(int signal, std::function<void()> action)
{
    const std::uint64_t id = addSignal(signal, [this, action = std::move(action)] {
        if (action)
            action();
        interrupted_ = true;
    });
    interrupters_.push_back(id);
    return Registration(*this, id);
}

std::uint64_t EventLoop::addSignal(int signal, std::function<void()> action)
{
    const std::uint64_t id = nextId_++;
    signals_.add(signal, id, std::move(action));
    struct sigaction sa {};
    sa.sa_handler = relaySignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(signal, &sa, nullptr);
    return id;
}

void EventLoop::release(std::uint64_t id) noexcept
{
    if (timers_.erase(id) > 0 || watches_.remove(id))
        return;
    if (std::erase(interrupters_, id) > 0 && interrupters_.empty())
        interrupted_ = false; // its holder has gone: nothing is left for it to cut
    if (auto signal = signals_.remove(id)) {
        if (!signals_.holds(*signal))
            std::signal(*signal, SIG_DFL);
        return;
    }
    std::erase_if(participants_, [id](const Joined &joined) { return joined.id == id; });
}

void EventLoop::takeArrivedSignals()
{
    if (signalArrived.exchange(false))
        drainSignals();
}

void EventLoop::drainSignals()
{
    unsigned char bytes[64];
    ssize_t n;
    while ((n = ::read(signalPipe_[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < n; i++) {
            if (auto *acting = signals_.acting(bytes[i])) {
                auto action = acting->value; // the action may undo its own registration
                action();
            }
        }
    }
}

int EventLoop::nextTimeout() const
{
    int wait = timerTimeout();
    for (const Joined &joined : participants_) {
        int own = joined.participant->timeoutMs();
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
    std::vector<std::uint64_t> due;
    for (const auto &entry : timers_)
        if (entry.second.due <= now)
            due.push_back(entry.first);
    for (std::uint64_t id : due) {
        auto it = timers_.find(id);
        if (it == timers_.end())
            continue; // cancelled by an earlier timer
        auto action = std::move(it->second.action);
        timers_.erase(it);
        action();
    }
}

bool EventLoop::stillJoined(std::uint64_t id) const
{
    return std::any_of(participants_.begin(), participants_.end(),
                       [id](const Joined &joined) { return joined.id == id; });
}

void EventLoop::turn()
{
    std::vector<pollfd> fds;
    std::vector<std::uint64_t> polled; // the id of each descriptor's acting watch
    fds.reserve(watches_.keys());
    watches_.forEachActing([&](int fd, const auto &watch) {
        fds.push_back(pollfd{fd, watch.value.events, 0});
        polled.push_back(watch.id);
    });
    const std::size_t watched = fds.size();
    const std::vector<Joined> participants = participants_;
    std::vector<std::size_t> starts;
    for (const Joined &joined : participants) {
        starts.push_back(fds.size());
        joined.participant->collect(fds);
    }
    starts.push_back(fds.size());
    int ready = ::poll(fds.data(), fds.size(), nextTimeout());
    if (ready < 0 && errno != EINTR)
        throw FatalError("The event loop failed.");
    for (std::size_t i = 0; i < participants.size(); i++) {
        if (stopped_)
            return;
        // One that left during this turn (an earlier participant ended it) is not called.
        if (!stillJoined(participants[i].id))
            continue;
        participants[i].participant->dispatch(
            std::span<const pollfd>(fds.data() + starts[i], starts[i + 1] - starts[i]));
    }
    for (std::size_t i = 0; i < watched; i++) {
        const pollfd &p = fds[i];
        if (stopped_)
            return;
        if (p.revents == 0)
            continue;
        auto *watch = watches_.acting(p.fd);
        if (!watch || watch->id != polled[i])
            continue; // undone or covered by an earlier handler in this turn
        Handler handler = watch->value.handler; // the handler may undo its own registration
        handler(p.revents);
    }
    if (!stopped_)
        runDueTimers();
}

void EventLoop::runUntil(const std::function<bool()> &done)
{
    for (;;) {
        takeArrivedSignals();
        if (stopped_)
            throw HelperExit{status_};
        if (done())
            return;
        // Before the poll, so a wait that begins with the interrupt standing ends at once.
        if (interruptCuts())
            throw Interrupted{};
        turn();
    }
}

void EventLoop::runUntilRoom(const std::function<bool()> &room)
{
    runUntil([&] { return room() && !interruptCuts(); });
}

bool EventLoop::waitFor(int fd, short events, std::chrono::milliseconds timeout)
{
    bool expired = false;
    const Registration timer = after(timeout, [&] { expired = true; });
    return waitFor(fd, events, [&] { return expired; });
}

bool EventLoop::waitFor(int fd, short events, const std::function<bool()> &given)
{
    bool ready = false;
    const Registration watched = watch(fd, events, [&](short) { ready = true; });
    runUntil([&] { return ready || given(); });
    return ready;
}

bool EventLoop::finishWhileHeard(std::chrono::milliseconds silence,
                                 const std::function<std::uint64_t()> &heard,
                                 const std::function<bool()> &done)
{
    std::uint64_t count = heard();
    Clock::time_point lastHeard = Clock::now();
    bool silent = false;
    Registration timer;
    // Due when the silence would have lasted its bound; moved on while the peer is heard.
    std::function<void()> check = [&] {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(lastHeard + silence - Clock::now());
        if (left.count() <= 0)
            silent = true;
        else
            timer = after(left, check);
    };
    timer = after(silence, check);
    struct Finishing { // the interrupt held off for as long as this call waits, however it ends
        int &calls;
        explicit Finishing(int &under) : calls(++under) {}
        ~Finishing() { --calls; }
    } finishing{finishing_};
    runUntil([&] {
        if (const std::uint64_t now = heard(); now != count) {
            count = now;
            lastHeard = Clock::now();
        }
        return silent || done();
    });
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
