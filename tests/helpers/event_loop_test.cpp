/*
 * The registrations in process, the event loop's and those of the objects on it: each kind is
 * undone when its handle goes, however the handle goes (reset, destruction, a move over it, the
 * handler itself); a second registration of a descriptor, a signal, one of the client's
 * requests, the terminal's written handler or an SSH link's event handler acts over the first,
 * which acts again once the second goes, and a signal nobody holds any more has its default
 * action back; an SSH link's poll sources and the client's question withdrawals act only while
 * held. A signal that came between two waits acts in the next, even one met at once.
 */
#include "helper/event_client.h"
#include "helper/event_loop.h"
#include "helper/helper_exit.h"
#include "helper/terminal_output.h"
#include "route/ssh_link.h"

#include "kit/channel/helper_event_channel.h"
#include "kit/channel/helper_message.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

using helper::EventLoop;
using helper::Registration;

// One turn of the loop that waits for nothing: what is ready now is served.
void oneTurn(EventLoop &loop)
{
    bool turned = false;
    const Registration turn = loop.after(std::chrono::milliseconds(0), [&turned] { turned = true; });
    loop.runUntil([&turned] { return turned; });
}

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0); }
    ~Pipe()
    {
        close(fds[0]);
        close(fds[1]);
    }
    void put() { EXPECT_EQ(write(fds[1], "x", 1), 1); }
    void take()
    {
        char buffer[64];
        while (read(fds[0], buffer, sizeof buffer) > 0) {
        }
    }
};

// A key that takes several registrations: `add` registers a handler, `fire` makes the key fire
// once, and `unheld` fires it where that is safe and tells whether it was left to its default,
// no handler adding to the calls.
using Calls = std::vector<std::string>;
struct Key {
    std::function<Registration(std::function<void()>)> add;
    std::function<void()> fire;
    std::function<bool(const Calls &)> unheld;
};

// Fires by `fire` and serves one turn: true when no handler recorded a call.
bool noneCalled(EventLoop &loop, const Calls &calls, const std::function<void()> &fire)
{
    const std::size_t before = calls.size();
    fire();
    oneTurn(loop);
    return calls.size() == before;
}

struct DescriptorKey {
    EventLoop &loop;
    Pipe pipe;
    Key key()
    {
        return {[this](std::function<void()> handler) {
                    return loop.watch(pipe.fds[0], POLLIN, [this, handler](short) {
                        pipe.take();
                        handler();
                    });
                },
                [this] { pipe.put(); },
                [this](const Calls &calls) {
                    // Served by nobody, the byte stays.
                    char byte;
                    return noneCalled(loop, calls, [this] { pipe.put(); }) &&
                           read(pipe.fds[0], &byte, 1) == 1;
                }};
    }
};

bool defaultAction(int signal)
{
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    return now.sa_handler == SIG_DFL;
}

struct SignalKey {
    EventLoop &loop;
    Key key()
    {
        return {[this](std::function<void()> handler) { return loop.onSignal(SIGUSR1, std::move(handler)); },
                [] {
                    // Sent only where something takes it: the default action ends the process.
                    if (!defaultAction(SIGUSR1))
                        kill(getpid(), SIGUSR1);
                },
                [](const Calls &) { return defaultAction(SIGUSR1); }};
    }
};

// The application's end of an event channel, sending the serial Break request.
struct BreakRequestKey {
    EventLoop &loop;
    std::unique_ptr<kit::HelperEventChannel> app;
    std::unique_ptr<helper::EventClient> client;

    explicit BreakRequestKey(EventLoop &loop) : loop(loop)
    {
        int fds[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        app = std::make_unique<kit::HelperEventChannel>(fds[0], -1);
        client = std::make_unique<helper::EventClient>(loop, fds[1], helper::NativeFlags{});
    }
    void send()
    {
        const auto &frame = kit::SerialBreakCommand::frame;
        app->respond(kit::ByteView(frame.data(), frame.size()));
    }
    Key key()
    {
        return {[this](std::function<void()> handler) {
                    return client->onSerialBreakRequest(std::move(handler));
                },
                [this] { send(); },
                // Taken by the client in one turn, and handed to nobody.
                [this](const Calls &calls) { return noneCalled(loop, calls, [this] { send(); }); }};
    }
};

// The terminal's handler after each write, on a pipe: each shown line fires it.
struct WrittenKey {
    EventLoop &loop;
    Pipe pipe;
    helper::TerminalOutput terminal{loop, pipe.fds[1]};
    Key key()
    {
        return {
            [this](std::function<void()> handler) { return terminal.onWritten(std::move(handler)); },
            [this] { terminal.show("x"); },
            [this](const Calls &calls) { return noneCalled(loop, calls, [this] { terminal.show("x"); }); }};
    }
};

// Fires the key and serves the loop until a handler recorded its name; the name.
std::string fired(EventLoop &loop, const Key &key, Calls &calls)
{
    const std::size_t before = calls.size();
    key.fire();
    bool expired = false;
    const Registration patience = loop.after(std::chrono::seconds(10), [&expired] { expired = true; });
    loop.runUntil([&] { return calls.size() > before || expired; });
    return calls.size() > before ? calls.back() : "nobody";
}

TEST(HelperEventLoop, TheNewestRegistrationOfAKeyActsAndTheOlderComesBackWhenItGoes)
{
    for (int kind = 0; kind < 4; kind++) {
        EventLoop loop;
        DescriptorKey descriptor{loop, {}};
        SignalKey signal{loop};
        BreakRequestKey request(loop);
        WrittenKey written{loop, {}};
        const std::pair<const char *, Key> keys[] = {{"a descriptor's watch", descriptor.key()},
                                                     {"a signal's action", signal.key()},
                                                     {"the client's Break request", request.key()},
                                                     {"the terminal's written handler", written.key()}};
        const auto &[what, key] = keys[kind];
        SCOPED_TRACE(what);
        Calls calls;
        auto handler = [&calls](std::string name) { return [&calls, name] { calls.push_back(name); }; };

        Registration first = key.add(handler("first"));
        EXPECT_EQ(fired(loop, key, calls), "first");
        Registration second = key.add(handler("second"));
        EXPECT_EQ(fired(loop, key, calls), "second");
        second.reset();
        EXPECT_EQ(fired(loop, key, calls), "first") << "the older did not come back";
        second = key.add(handler("third"));
        first.reset(); // the older goes beneath the newer
        EXPECT_EQ(fired(loop, key, calls), "third");
        second.reset();
        EXPECT_TRUE(key.unheld(calls)) << "still held once every handle went";
        EXPECT_EQ(calls, (Calls{"first", "second", "first", "third"}));
    }
}

// Each kind, registered and then undone before what it waits for comes: it is never called.
TEST(HelperEventLoop, NothingIsCalledOnceItsHandleWent)
{
    struct Participant : helper::PollParticipant {
        int collected = 0;
        void collect(std::vector<pollfd> &) override { collected++; }
        void dispatch(std::span<const pollfd>) override {}
    };
    EventLoop loop;
    Pipe pipe;
    Participant participant;
    int calls = 0;
    {
        const Registration watched = loop.watch(pipe.fds[0], POLLIN, [&calls](short) { calls++; });
        const Registration timer = loop.after(std::chrono::milliseconds(0), [&calls] { calls++; });
        const Registration signal = loop.onSignal(SIGUSR2, [&calls] { calls++; });
        const Registration joined = loop.join(participant);
        oneTurn(loop);
        EXPECT_EQ(participant.collected, 1);
        EXPECT_EQ(calls, 1); // the timer
        // Both wait for the loop's next turn, after their handles went.
        pipe.put();
        kill(getpid(), SIGUSR2);
    }
    oneTurn(loop);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(participant.collected, 1);
    EXPECT_TRUE(defaultAction(SIGUSR2));

    // A moved handle holds the registration alone; one moved over undoes what it held.
    Registration moved;
    {
        Registration timer = loop.after(std::chrono::milliseconds(0), [&calls] { calls += 10; });
        Registration constructed(std::move(timer));
        moved = std::move(constructed);
    }
    Registration replaced = loop.after(std::chrono::milliseconds(0), [&calls] { calls += 100; });
    replaced = loop.after(std::chrono::milliseconds(0), [&calls] { calls += 1000; });
    oneTurn(loop);
    EXPECT_EQ(calls, 1 + 10 + 1000);
}

// A signal that comes while no wait polls (the helper busy between two waits) acts in the next
// wait, even one met at once: a console writing a long listing, whose terminal has room at each
// batch, still sees its Ctrl-C; a SIGTERM still stops the loop.
TEST(HelperEventLoop, ASignalThatCameBetweenWaitsActsInTheNextOneMetAtOnce)
{
    EventLoop loop;
    int acted = 0;
    const Registration counted = loop.onSignal(SIGUSR1, [&acted] { acted++; });
    ASSERT_EQ(raise(SIGUSR1), 0); // carried into the pipe before raise returns
    loop.runUntil([] { return true; });
    EXPECT_EQ(acted, 1) << "the wait answered without taking the signal";

    const Registration stopping = loop.onSignal(SIGUSR2, [&loop] { loop.stop(1); });
    ASSERT_EQ(raise(SIGUSR2), 0);
    EXPECT_THROW(loop.runUntil([] { return true; }), helper::HelperExit);
}

// A handler may undo its own registration while it runs, or renew it (a keepalive's timer).
TEST(HelperEventLoop, AHandlerMayUndoOrRenewItsOwnRegistration)
{
    EventLoop loop;
    Pipe pipe;
    int watchCalls = 0;
    Registration watched;
    watched = loop.watch(pipe.fds[0], POLLIN, [&](short) {
        watchCalls++;
        watched.reset();
    });
    pipe.put();
    oneTurn(loop);
    oneTurn(loop);
    EXPECT_EQ(watchCalls, 1);

    int ticks = 0;
    Registration keepalive;
    std::function<void()> tick = [&] {
        if (++ticks < 3)
            keepalive = loop.after(std::chrono::milliseconds(1), tick);
    };
    keepalive = loop.after(std::chrono::milliseconds(1), tick);
    const Registration patience = loop.after(std::chrono::seconds(10), [&loop] { loop.stop(1); });
    ASSERT_NO_THROW(loop.runUntil([&] { return ticks == 3; }));
}

// An SSH link on one end of a socket pair, its server the other end, which says nothing: the
// link takes part in every turn of the loop, and the server's close is its one event.
struct QuietServerLink {
    EventLoop &loop;
    helper::EventClient events{loop, std::nullopt, helper::NativeFlags{}};
    int server = -1;
    std::unique_ptr<route::SshLink> link;

    explicit QuietServerLink(EventLoop &loop) : loop(loop)
    {
        int fds[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        server = fds[0];
        link = std::make_unique<route::SshLink>(loop, events, fds[1], "", ssh::TransportConfig{},
                                                [](const ssh::NegotiatedAlgorithms &) {
                                                    ADD_FAILURE() << "a silent server re-exchanges nothing";
                                                });
    }
    ~QuietServerLink()
    {
        link.reset();
        if (server >= 0)
            close(server);
    }
    void closeServer() { close(std::exchange(server, -1)); }
};

struct CountingSource : ssh::PollSource {
    int ticks = 0;
    void tick() override { ticks++; }
};

// The link's event handler: the newest acts, the older acts again once it goes, and with none
// held the link's end waits, called to none, for the next one registered.
TEST(HelperRegistrations, AnSshLinksEventHandlerTheNewestActsAndNoneOnceItsHandleWent)
{
    EventLoop loop;
    Calls calls;
    auto handler = [&calls](std::string name) {
        return [&calls, name](ssh::Event &event) {
            if (std::holds_alternative<ssh::event::Closed>(event))
                calls.push_back(name);
        };
    };
    auto served = [&loop](const std::function<bool()> &until) {
        bool expired = false;
        const Registration patience = loop.after(std::chrono::seconds(10), [&expired] { expired = true; });
        loop.runUntil([&] { return until() || expired; });
    };
    {
        QuietServerLink server(loop);
        const Registration first = server.link->onEvent(handler("first"));
        Registration second = server.link->onEvent(handler("second"));
        second.reset();
        server.closeServer();
        served([&calls] { return !calls.empty(); });
        EXPECT_EQ(calls, Calls{"first"}) << "the older did not come back";
    }
    calls.clear();
    {
        QuietServerLink server(loop);
        Registration gone = server.link->onEvent(handler("gone"));
        gone.reset();
        server.closeServer();
        // A closed socket pair is ready at once: these turns read its end into the link's queue,
        // as the late handler, given it on registering, shows.
        for (int turn = 0; turn < 3; turn++)
            oneTurn(loop);
        EXPECT_TRUE(calls.empty()) << calls.front() << " called once its handle went";
        const Registration late = server.link->onEvent(handler("late"));
        EXPECT_EQ(calls, Calls{"late"}) << "the queued end was not kept for the next handler";
    }
}

// The link's poll sources and the client's withdrawals act while their registrations last, and
// not once they went.
TEST(HelperRegistrations, AnSshLinksSourcesAndTheClientsWithdrawalsActOnlyWhileHeld)
{
    EventLoop loop;
    QuietServerLink server(loop);
    CountingSource source, other;
    Registration served = server.link->addSource(source);
    const Registration alsoServed = server.link->addSource(other);
    oneTurn(loop);
    EXPECT_GE(source.ticks, 1);
    served.reset();
    const int ticks = source.ticks, otherTicks = other.ticks;
    oneTurn(loop);
    EXPECT_EQ(source.ticks, ticks) << "served once its handle went";
    EXPECT_GT(other.ticks, otherTicks) << "the other source went with it";

    struct Ended : helper::QuestionWithdrawal {
        void throwIfEnded() override { throw helper::FatalError("ended"); }
    } ended;
    Registration withdrawal = server.events.addWithdrawal(ended);
    EXPECT_THROW(server.events.throwIfWithdrawn(), helper::FatalError);
    withdrawal.reset();
    EXPECT_NO_THROW(server.events.throwIfWithdrawn()); // nor does the link, which lasts
}

} // namespace
