/*
 * Local clients that misuse the forwarding listeners, which any account on the machine can reach.
 * In process against sshd: SOCKS clients that send nothing or too little are closed at the
 * negotiation deadline, and clients beyond the bound on waiting negotiations at once. trelk as
 * the application runs it: with its descriptor limit lowered and its -D or -L listener full of
 * idle clients it sleeps rather than spins, says so once and serves again once they leave (sshd);
 * the channel limit's refusals are logged once (the hostile server, which leaves every channel
 * unanswered).
 */
#include "../shared/hostile_text.h"
#include "ssh/connection/forwarding.h"
#include "support/shared_sshd_test.h"
#include "support/tcp_peers.h"
#include "support/trelk_application.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sstream>

namespace {

using namespace trelktest;
using sshtest::connectLoopback;
using sshtest::EchoServer;

// Sockets of the test's clients, closed when the test is done with them.
struct Clients {
    std::vector<int> fds;
    ~Clients() { closeAll(); }
    void closeAll()
    {
        for (int fd : fds)
            close(fd);
        fds.clear();
    }
};

// Everything the peer sent before it closed (or reset) the socket, or "<open>" when it had not
// within a minute.
std::string untilClosed(int fd)
{
    timeval wait{60, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string got;
    char buffer[256];
    for (;;) {
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return "<open>";
        if (n <= 0)
            return got;
        got.append(buffer, static_cast<size_t>(n));
    }
}

bool stillOpen(int fd)
{
    char byte;
    return recv(fd, &byte, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN;
}

bool ready(const std::future<std::string> &f)
{
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

const std::string kGreeting("\x05\x01\x00", 3);

class SocksNegotiationLimits : public sshtest::SharedSshdLoginTest {
protected:
    // A dynamic listener of the logged-in client's connection with these limits, on its loop, in
    // place of the one before.
    ssh::Forwarding &listen(const ssh::ListenerLimits &limits)
    {
        TearDown();
        forwarding_ = std::make_unique<ssh::Forwarding>(client_->connection(), false, limits);
        client_->pollGroup().add(forwarding_.get());
        forwarding_->addDynamic("127.0.0.1", 0);
        return *forwarding_;
    }
    void TearDown() override
    {
        if (forwarding_)
            client_->pollGroup().remove(forwarding_.get());
    }
    int port() const { return forwarding_->status()[0].port; }

    // A SOCKS5 client that sends its request at once, through to the echo server.
    std::string served(const EchoServer &echo, const std::string &data)
    {
        auto f = std::async(std::launch::async, [&] {
            return sshtest::sendAndReceive(port(), data, sshtest::socks5Connect(echo.port()));
        });
        client_->runUntil([&] { return ready(f); }, 60000);
        return ready(f) ? f.get() : "<never finished>";
    }

    std::unique_ptr<ssh::Forwarding> forwarding_;
};

TEST_F(SocksNegotiationLimits, AClientWithoutAWholeRequestIsClosedAtTheDeadline)
{
    EchoServer echo;
    ssh::ListenerLimits limits;
    limits.negotiationDeadline = std::chrono::seconds(2);
    ASSERT_EQ(listen(limits).status()[0].ok, true);
    struct Case {
        const char *name;
        std::string sent, reply;
    } cases[] = {
        {"nothing", "", ""},
        {"five methods announced, one sent", std::string("\x05\x05\x00", 3), ""},
        {"a greeting, then half a request", kGreeting + std::string("\x05\x01\x00\x03\x09local", 10),
         std::string("\x05\x00", 2)},
        {"a SOCKS4 user id without its end", std::string("\x04\x01\x00\x50\x7f\x00\x00\x01user", 12), ""},
    };
    Clients clients;
    std::vector<std::future<std::string>> closed;
    for (const Case &c : cases) {
        int fd = connectLoopback(port());
        ASSERT_GE(fd, 0);
        clients.fds.push_back(fd);
        ASSERT_TRUE(sshtest::writeAll(fd, c.sent));
        closed.push_back(std::async(std::launch::async, untilClosed, fd));
    }
    ASSERT_TRUE(client_->runUntil([&] { return std::all_of(closed.begin(), closed.end(), ready); }, 60000));
    for (size_t i = 0; i < closed.size(); i++)
        EXPECT_EQ(closed[i].get(), cases[i].reply) << cases[i].name;
    const std::string late =
        "SOCKS dynamic forwarding closed a client that sent no complete SOCKS request within 2 s";
    EXPECT_EQ(occurrences(client_->logs(), late), 1u) << client_->logs();

    // A client that sends its request at once is served, which ends the run of late ones.
    EXPECT_EQ(served(echo, "prompt"), "prompt");
    EXPECT_TRUE(
        client_->hasLog(": 4 clients in all were closed for sending no complete SOCKS request within 2 s"))
        << client_->logs();
}

TEST_F(SocksNegotiationLimits, ClientsBeyondTheWaitingBoundAreClosedAtOnce)
{
    EchoServer echo;
    // A bound the test sets, and the default, which the sentences name as it stands.
    struct Case {
        const char *name;
        std::optional<size_t> atOnce;
        std::string waiting;
    } cases[] = {{"a bound of 2", 2, "2"}, {"the default bound", std::nullopt, "128"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ssh::ListenerLimits limits;
        if (c.atOnce)
            limits.negotiationsAtOnce = *c.atOnce;
        ssh::Forwarding &forwarding = listen(limits);
        ASSERT_EQ(forwarding.status()[0].ok, true);
        const size_t bound = std::stoul(c.waiting);
        Clients waiting;
        for (size_t i = 1; i <= bound;
             i++) { // each taken before the next: more wait than the listen queue holds
            waiting.fds.push_back(connectLoopback(port()));
            ASSERT_TRUE(client_->runUntil([&] { return forwarding.relayCount() == i; }));
        }

        // Well within the deadline (30 s) of those waiting.
        Clients crowd;
        std::vector<std::future<std::string>> closed;
        for (int i = 0; i < 2; i++) {
            crowd.fds.push_back(connectLoopback(port()));
            ASSERT_TRUE(sshtest::writeAll(crowd.fds.back(), kGreeting));
            closed.push_back(std::async(std::launch::async, untilClosed, crowd.fds.back()));
        }
        ASSERT_TRUE(
            client_->runUntil([&] { return std::all_of(closed.begin(), closed.end(), ready); }, 20000));
        for (auto &f : closed)
            EXPECT_EQ(f.get(), "");
        for (int fd : waiting.fds)
            EXPECT_TRUE(stillOpen(fd));
        EXPECT_EQ(occurrences(client_->logs(), "refused a connection: " + c.waiting +
                                                   " SOCKS negotiations are waiting already"),
                  1u)
            << client_->logs();

        // One of those waiting leaves: the next client has room, which ends the run of refusals.
        close(waiting.fds.back());
        waiting.fds.pop_back();
        ASSERT_TRUE(client_->runUntil([&] { return forwarding.relayCount() == bound - 1; }));
        EXPECT_EQ(served(echo, "in turn"), "in turn");
        EXPECT_TRUE(client_->hasLog(": 2 connections in all were refused while " + c.waiting +
                                    " negotiations waited"))
            << client_->logs();
    }
}

// A run of refusals of one kind, however long and whether or not a client is served after it:
// its first refusal is logged as it stands, then only counts, the last of them with the run's
// total. Clients that cycle through the waiting bound (one leaves, one takes its room, one more
// is refused) make one run, not one a cycle.
TEST_F(SocksNegotiationLimits, RepeatedRefusalsAreLoggedOnceAndCounted)
{
    constexpr int kClients = 50;
    const int closedPort = sshtest::freePort(); // nothing listens there
    ssh::ListenerLimits limits;
    limits.negotiationsAtOnce = 2;
    limits.countInterval = std::chrono::milliseconds(500);
    struct Case {
        const char *name;
        std::string first, total; // after the listener's description for the negotiation bound
        std::function<void(ssh::Forwarding &)> refuse; // makes kClients refusals, one at a time
    } cases[] = {
        {"the server refuses each channel",
         "Forwarded connection to 127.0.0.1:" + std::to_string(closedPort) + " refused by the server: ",
         ": " + std::to_string(kClients) + " connections in all were refused by the server",
         [&](ssh::Forwarding &) {
             auto f = std::async(std::launch::async, [&] {
                 std::string replies;
                 for (int i = 0; i < kClients; i++)
                     replies +=
                         sshtest::sendAndReceive(port(), "", sshtest::socks5Connect(closedPort)) + "\n";
                 return replies;
             });
             ASSERT_TRUE(client_->runUntil([&] { return ready(f); }, 60000));
             EXPECT_EQ(occurrences(f.get(), "<"), static_cast<size_t>(kClients)); // none got through
         }},
        {"clients cycle through the waiting bound",
         "refused a connection: 2 SOCKS negotiations are waiting already",
         ": " + std::to_string(kClients) + " connections in all were refused while 2 negotiations waited",
         [&](ssh::Forwarding &forwarding) {
             Clients waiting;
             for (int i = 0; i < 2; i++)
                 waiting.fds.push_back(connectLoopback(port()));
             ASSERT_TRUE(client_->runUntil([&] { return forwarding.relayCount() == 2; }));
             for (int i = 0; i < kClients; i++) {
                 close(waiting.fds.front());
                 waiting.fds.erase(waiting.fds.begin());
                 ASSERT_TRUE(client_->runUntil([&] { return forwarding.relayCount() == 1; }));
                 waiting.fds.push_back(connectLoopback(port()));
                 ASSERT_TRUE(client_->runUntil([&] { return forwarding.relayCount() == 2; }));
                 Clients refused;
                 refused.fds.push_back(connectLoopback(port()));
                 auto f = std::async(std::launch::async, untilClosed, refused.fds.back());
                 ASSERT_TRUE(client_->runUntil([&] { return ready(f); }, 20000));
                 ASSERT_EQ(f.get(), "");
             }
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ssh::Forwarding &forwarding = listen(limits);
        const std::string listener =
            "Local port 127.0.0.1:" + std::to_string(port()) + " SOCKS dynamic forwarding";
        const auto start = std::chrono::steady_clock::now();
        c.refuse(forwarding);
        // No client is served after them: the count comes with time.
        EXPECT_TRUE(client_->runUntil([&] { return client_->hasLog(listener + c.total); }, 30000))
            << client_->logs();
        const auto intervals = (std::chrono::steady_clock::now() - start) / limits.countInterval;
        const std::string logs = client_->logs();
        EXPECT_EQ(occurrences(logs, c.first), 1u) << logs;
        // Enabled, the first, the count a client served brings at once, one an interval, the total.
        const auto most = static_cast<size_t>(4 + intervals);
        EXPECT_LE(occurrences(logs, listener), most) << intervals << " intervals\n" << logs;
    }
}

// A run still going when its listener closes, as at the session's end, has its total logged then.
TEST_F(SocksNegotiationLimits, ARunCutOffByTheEndIsCountedAsTheListenerCloses)
{
    constexpr int kClients = 20;
    const int closedPort = sshtest::freePort(); // nothing listens there
    ssh::ListenerLimits limits;
    limits.countInterval = std::chrono::hours(1); // no count comes with time
    listen(limits);
    const std::string listener =
        "Local port 127.0.0.1:" + std::to_string(port()) + " SOCKS dynamic forwarding";
    auto f = std::async(std::launch::async, [&] {
        std::string replies;
        for (int i = 0; i < kClients; i++)
            replies += sshtest::sendAndReceive(port(), "", sshtest::socks5Connect(closedPort));
        return replies;
    });
    ASSERT_TRUE(client_->runUntil([&] { return ready(f); }, 60000));
    const std::string total =
        listener + ": " + std::to_string(kClients) + " connections in all were refused by the server";
    EXPECT_FALSE(client_->hasLog(total)) << client_->logs();
    TearDown();
    forwarding_.reset();
    EXPECT_TRUE(client_->hasLog(total)) << client_->logs();
}

// A SOCKS client's host name reaches the log only in the form the peer-text filter leaves.
TEST_F(SocksNegotiationLimits, AClientsHostNameIsLoggedOnlySafely)
{
    for (const auto &c : test_support::hostileTexts()) {
        SCOPED_TRACE(c.what);
        listen({}); // a listener of its own: only a run's first refusal names its host
        const std::string host = "h" + c.text;
        auto f = std::async(std::launch::async, [&] {
            return sshtest::sendAndReceive(port(), "", [&](int fd) {
                const std::string request = kGreeting + std::string("\x05\x01\x00\x03", 4) +
                                            static_cast<char>(host.size()) + host +
                                            std::string("\x00\x09", 2);
                return sshtest::writeAll(fd, request) &&
                       sshtest::readExact(fd, 2) == std::string("\x05\x00", 2) &&
                       sshtest::readExact(fd, 10).substr(0, 2) == std::string("\x05\x00", 2);
            });
        });
        ASSERT_TRUE(client_->runUntil([&] { return ready(f); }, 30000));
        EXPECT_EQ(f.get(), "<handshake refused>");
        const std::string line = "Forwarded connection to h" + c.shown + ":9 refused by the server: ";
        EXPECT_TRUE(client_->runUntil([&] { return client_->hasLog(line); })) << line << "\n"
                                                                              << client_->logs();
        test_support::expectPlainText(client_->logs());
    }
}

// trelk with a forwarding rule, logged in to the suite's server with its key and no shell.
std::vector<std::string> forwardingOnly(const sshtest::SshdServer &server, std::vector<std::string> rules)
{
    std::vector<std::string> args{"-ssh", "-P", std::to_string(server.port()), "-N", "-noagent", "-l",
                                  "root", "-i", server.userKeyPath()};
    args.insert(args.end(), rules.begin(), rules.end());
    args.push_back("127.0.0.1");
    return args;
}

size_t openDescriptors(pid_t pid)
{
    std::error_code error;
    auto entries = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
    return error ? 0 : static_cast<size_t>(std::distance(entries, std::filesystem::directory_iterator()));
}

class TrelkListenersAtTheirLimits : public sshtest::SharedSshdTest {};

TEST_F(TrelkListenersAtTheirLimits, IdleClientsAtTheDescriptorLimitLeaveTrelkAsleep)
{
    constexpr size_t kDescriptorLimit = 64;
    constexpr int kIdleClients = 100; // what trelk cannot take waits in the listen queue
    constexpr int kSamples = 100;
    EchoServer echo;
    struct Case {
        const char *name;
        bool dynamic;
        std::string sent;
    } cases[] = {
        {"-D, clients that send nothing", true, ""},
        {"-D, clients that announce five methods and send one", true, std::string("\x05\x05\x00", 3)},
        {"-L, clients that send nothing", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int port = sshtest::freePort();
        const std::string listen = "127.0.0.1:" + std::to_string(port);
        const std::string to = "127.0.0.1:" + std::to_string(echo.port());
        TrelkApplication app;
        TrelkProcess trelk(
            forwardingOnly(*server_, {c.dynamic ? "-D" : "-L", c.dynamic ? listen : listen + ":" + to}),
            nativeRequests, true);
        trelk.onMessage = std::ref(app);
        ASSERT_TRUE(trelk.waitUntil([&] { return hasEvent(trelk, "Local port " + listen); }, 30000))
            << trelk.output() << events(trelk);
        ASSERT_TRUE(hasEvent(trelk, " enabled")) << events(trelk);
        // What one client sends comes back through the forward.
        auto served = [&](const std::string &text) {
            return whileServing(trelk, [&] {
                return sshtest::sendAndReceive(port, text,
                                               c.dynamic ? sshtest::socks5Connect(echo.port()) : nullptr);
            });
        };
        // One client is served before the limit is lowered: the undefined-behaviour sanitizer's
        // check of a call through the relay's base class needs a descriptor of its own the first
        // time it meets the relay's type, and would find none at the limit.
        EXPECT_EQ(served("served first"), "served first");
        const rlimit lowered{kDescriptorLimit, kDescriptorLimit};
        ASSERT_EQ(prlimit(trelk.pid(), RLIMIT_NOFILE, &lowered, nullptr), 0);

        Clients idle;
        for (int i = 0; i < kIdleClients; i++) {
            idle.fds.push_back(connectLoopback(port));
            ASSERT_GE(idle.fds.back(), 0);
            ASSERT_TRUE(sshtest::writeAll(idle.fds.back(), c.sent));
        }
        ASSERT_TRUE(trelk.waitUntil([&] { return openDescriptors(trelk.pid()) >= kDescriptorLimit; }, 30000))
            << openDescriptors(trelk.pid()) << " descriptors open";

        // Runnable now and then (a retry, or a loaded machine keeping it from a processor) is
        // fine; a helper that polls a listener it cannot accept from is never asleep.
        const long ticksBefore = processorTicks(trelk.pid());
        int awake = 0;
        for (int i = 0; i < kSamples; i++) {
            trelk.waitForOutput("\x01never", 20);
            awake += !asleep(trelk.pid());
        }
        EXPECT_LE(awake, kSamples / 10) << "runnable in " << awake << " of " << kSamples << " samples, "
                                        << processorTicks(trelk.pid()) - ticksBefore << " processor ticks";
        EXPECT_EQ(occurrences(events(trelk),
                              " cannot take connections: Too many open files; trying again every 1 s"),
                  1u)
            << events(trelk);

        // Once they leave, a new client is served.
        idle.closeAll();
        EXPECT_EQ(served("served again"), "served again");
        EXPECT_TRUE(trelk.waitUntil([&] { return hasEvent(trelk, " takes connections again"); }))
            << events(trelk);
        trelk.hangUp();
        EXPECT_TRUE(trelk.waitExit(10000).has_value());
    }
}

// The negotiation bound at its default, as trelk runs it: 128 silent clients held, then clients
// that cycle through it (one leaves, one takes its room, one more is refused). Their refusals are
// one run, logged once and counted, and the listener adds few lines to the event log, whose
// newest lines are all the application keeps.
TEST_F(TrelkListenersAtTheirLimits, ClientsCyclingThroughTheDefaultBoundAreOneRun)
{
    constexpr size_t kWaiting = 128; // the default bound, as its sentences name it
    constexpr int kCycles = 200;
    const int port = sshtest::freePort();
    const std::string listener = "Local port 127.0.0.1:" + std::to_string(port) + " SOCKS dynamic forwarding";
    TrelkApplication app;
    TrelkProcess trelk(forwardingOnly(*server_, {"-D", "127.0.0.1:" + std::to_string(port)}), nativeRequests,
                       true);
    trelk.onMessage = std::ref(app);
    ASSERT_TRUE(trelk.waitUntil([&] { return hasEvent(trelk, listener + " enabled"); }, 30000))
        << trelk.output() << events(trelk);
    const size_t base = openDescriptors(trelk.pid());
    auto taken = [&](size_t clients) { return openDescriptors(trelk.pid()) == base + clients; };
    Clients waiting;
    for (size_t i = 1; i <= kWaiting; i++) { // each taken before the next: more than the listen queue holds
        waiting.fds.push_back(connectLoopback(port));
        ASSERT_TRUE(trelk.waitUntil([&] { return taken(i); }, 30000)) << i << " clients";
    }
    const auto lines = [&] {
        const std::string all = events(trelk);
        return std::count(all.begin(), all.end(), '\n');
    };
    const auto linesBefore = lines();
    const std::string outcome = whileServing(trelk, [&]() -> std::string {
        auto until = [](const std::function<bool()> &done) {
            for (int i = 0; i < 10000 && !done(); i++)
                usleep(1000);
            return done();
        };
        for (int i = 0; i < kCycles; i++) {
            close(waiting.fds.front());
            waiting.fds.erase(waiting.fds.begin());
            if (!until([&] { return taken(kWaiting - 1); }))
                return "a client that left still held";
            waiting.fds.push_back(connectLoopback(port));
            if (!until([&] { return taken(kWaiting); }))
                return "the client in its room not taken";
            const int beyond = connectLoopback(port);
            const std::string got = untilClosed(beyond);
            close(beyond);
            if (!got.empty())
                return "a client beyond the bound got \"" + got + "\"";
        }
        return "cycled";
    });
    ASSERT_EQ(outcome, "cycled");
    EXPECT_TRUE(trelk.waitUntil(
        [&] {
            return hasEvent(trelk, listener + ": " + std::to_string(kCycles) +
                                       " connections in all were refused while 128 negotiations waited");
        },
        30000))
        << events(trelk);
    EXPECT_EQ(occurrences(events(trelk),
                          listener + " refused a connection: 128 SOCKS negotiations are waiting already"),
              1u)
        << events(trelk);
    EXPECT_LE(lines() - linesBefore, 10) << events(trelk);
    trelk.hangUp();
    EXPECT_TRUE(trelk.waitExit(10000).has_value());
}

TEST(TrelkChannelLimit, RefusalsAtTheChannelLimitAreLoggedOnceWithTheReason)
{
    constexpr int kChannels = 1024; // the most one connection carries
    // Room for every client's socket here and in trelk, which inherits the limit.
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    limit.rlim_cur = std::max<rlim_t>(limit.rlim_cur, std::min<rlim_t>(limit.rlim_max, 4096));
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    ASSERT_GE(limit.rlim_cur, 2u * kChannels + 64);

    PeerServer server("logged-in", {}, "hostile_ssh_server.py");
    const int local = sshtest::freePort(), socks = sshtest::freePort();
    const std::string localLine =
        "Local port 127.0.0.1:" + std::to_string(local) + " forwarding to 127.0.0.1:9";
    const std::string socksLine =
        "Local port 127.0.0.1:" + std::to_string(socks) + " SOCKS dynamic forwarding";
    TrelkApplication app;
    TrelkProcess trelk({"-ssh", "-P", std::to_string(server.port()), "-l", "tester", "-N", "-noagent", "-L",
                        std::to_string(local) + ":127.0.0.1:9", "-D", std::to_string(socks), "127.0.0.1"},
                       nativeRequests, true);
    trelk.onMessage = std::ref(app);
    ASSERT_TRUE(trelk.waitUntil([&] { return hasEvent(trelk, socksLine + " enabled"); }, 30000))
        << trelk.output() << events(trelk);
    const size_t before = openDescriptors(trelk.pid());

    // The server never answers a channel open: each client holds its channel.
    Clients holding;
    for (int i = 0; i < kChannels; i++) {
        holding.fds.push_back(connectLoopback(local));
        ASSERT_GE(holding.fds.back(), 0);
    }
    ASSERT_TRUE(trelk.waitUntil([&] { return openDescriptors(trelk.pid()) >= before + kChannels; }, 60000))
        << openDescriptors(trelk.pid()) - before << " clients taken";

    Clients refused;
    std::vector<std::future<std::string>> closed;
    for (int i = 0; i < 3; i++) {
        refused.fds.push_back(connectLoopback(local));
        closed.push_back(std::async(std::launch::async, untilClosed, refused.fds.back()));
    }
    for (int i = 0; i < 2; i++) {
        refused.fds.push_back(connectLoopback(socks));
        ASSERT_TRUE(sshtest::writeAll(
            refused.fds.back(), kGreeting + std::string("\x05\x01\x00\x01\x7f\x00\x00\x01\x00\x09", 10)));
        closed.push_back(std::async(std::launch::async, untilClosed, refused.fds.back()));
    }
    ASSERT_TRUE(trelk.waitUntil([&] { return std::all_of(closed.begin(), closed.end(), ready); }, 60000));
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(closed[i].get(), "");
    for (int i = 3; i < 5; i++)
        EXPECT_EQ(closed[i].get(), std::string("\x05\x00\x05\x01\x00\x01\x00\x00\x00\x00\x00\x00", 12));
    const std::string full = " refused a connection: 1024 channels are open, the most one connection carries";
    // A client sees its close before the application has read the line trelk wrote after it.
    EXPECT_TRUE(trelk.waitUntil(
        [&] {
            return occurrences(events(trelk), localLine + full) > 0 &&
                   occurrences(events(trelk), socksLine + full) > 0;
        },
        30000));
    EXPECT_EQ(occurrences(events(trelk), localLine + full), 1u) << events(trelk);
    EXPECT_EQ(occurrences(events(trelk), socksLine + full), 1u) << events(trelk);
    trelk.hangUp();
    EXPECT_TRUE(trelk.waitExit(10000).has_value());
}

} // namespace
