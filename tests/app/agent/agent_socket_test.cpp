/*
 * AgentSocket against a fake agent thread: the framed exchange, replies of bad lengths, short
 * and missing replies, the 1 s socket time-out against the 5 s deadline, the path and payload
 * limits checked before any connection, an agent that vanishes mid-request (no SIGPIPE), and
 * signals that interrupt a write and a read. After each exchange the framed request holds only
 * zeros and no descriptor is left open.
 */
#include "app/agent/agent_socket.h"

#include "fake_agent.h"
#include "kit/agent/agent_sentences.h"
#include "kit/base/profile_error.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

using agent_test::Bytes;
using agent_test::FakeAgent;
using agent_test::lengthPrefix;
using agent_test::openDescriptors;
using agent_test::readFrame;
using agent_test::sendAll;
using app::AgentSocket;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const std::string unavailable = kit::agent_sentences::socketUnavailable;
const Bytes listRequest{11};

Bytes concat(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes framed(const Bytes &body)
{
    return concat(lengthPrefix(static_cast<std::uint32_t>(body.size())), body);
}

struct Outcome {
    std::optional<Bytes> reply;
    std::string error; // empty on success
    common::SecretBytes frame;
    double seconds = 0;
};

// One exchange with its framed buffer kept for inspection.
Outcome exchangeWith(const fs::path &socket, const Bytes &payload)
{
    Outcome outcome;
    const auto start = Clock::now();
    try {
        outcome.reply = AgentSocket::request(socket, payload, outcome.frame);
    } catch (const kit::ProfileError &e) {
        outcome.error = e.message();
    }
    outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return outcome;
}

bool allZero(const common::SecretBytes &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

} // namespace

TEST(AgentSocket, OneFramedExchangeWithANewCloseOnExecConnection)
{
    const std::set<int> before = openDescriptors();
    Bytes received;
    std::vector<int> inheritable;
    FakeAgent agent([&](int connection) {
        received = readFrame(connection);
        for (int fd : openDescriptors())
            if (!before.contains(fd) && !(fcntl(fd, F_GETFD) & FD_CLOEXEC))
                inheritable.push_back(fd);
        sendAll(connection,
                concat(framed({12, 0, 0, 0, 0}), {0xEE, 0xEE})); // bytes past the reply stay unread
    });
    const std::set<int> listening = openDescriptors();
    const Bytes payload{23, 0, 0, 0, 3, 'p', 'w', 'd'};
    Outcome outcome = exchangeWith(agent.socket(), payload);
    agent.finish();
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.reply, (Bytes{12, 0, 0, 0, 0}));
    EXPECT_EQ(received, framed(payload));
    EXPECT_EQ(outcome.frame.size(), 4 + payload.size());
    EXPECT_TRUE(allZero(outcome.frame));
    EXPECT_TRUE(inheritable.empty()) << "descriptor " << inheritable.front() << " has no close-on-exec";
    EXPECT_EQ(openDescriptors(), listening);

    // The plain form gives the same.
    FakeAgent second([](int connection) {
        readFrame(connection);
        sendAll(connection, framed({6}));
    });
    EXPECT_EQ(AgentSocket::request(second.socket(), listRequest), Bytes{6});
}

TEST(AgentSocket, BadOrMissingRepliesFailWithTheOneSentence)
{
    struct Case {
        const char *name;
        Bytes reply; // sent after the request is read
        bool keepOpen; // then wait for the client to close, so only the length can fail it
    } cases[] = {
        {"announced length 0", lengthPrefix(0), true},
        {"announced length 1048577", lengthPrefix(1048577), true},
        {"10 announced and 9 sent before closing", concat(lengthPrefix(10), Bytes(9, 'x')), false},
        {"half a length before closing", Bytes{0, 0}, false},
        {"closed without a reply", Bytes{}, false},
    };
    for (const Case &c : cases) {
        FakeAgent agent([&](int connection) {
            readFrame(connection);
            sendAll(connection, c.reply);
            if (c.keepOpen)
                agent_test::awaitClose(connection);
        });
        const std::set<int> listening = openDescriptors();
        Outcome outcome = exchangeWith(agent.socket(), listRequest);
        agent.finish();
        EXPECT_EQ(outcome.error, unavailable) << c.name;
        EXPECT_TRUE(allZero(outcome.frame)) << c.name;
        EXPECT_EQ(openDescriptors(), listening) << c.name;
        EXPECT_LT(outcome.seconds, 0.9) << c.name << ": failed by a time-out, not by the reply";
    }
}

TEST(AgentSocket, SilenceFailsAtTheReceiveTimeOutAndADripFeedAtTheDeadline)
{
    struct Case {
        const char *name;
        FakeAgent::Script script;
        double earliest, latest; // seconds until the failure
    } cases[] = {
        {"an agent that never answers",
         [](int connection) {
             readFrame(connection);
             agent_test::awaitClose(connection);
         },
         0.9, 4.0},
        {"one byte every 0.3 s, well inside the receive time-out",
         [](int connection) {
             readFrame(connection);
             sendAll(connection, lengthPrefix(1000));
             pollfd wait = {connection, POLLIN, 0};
             while (poll(&wait, 1, 300) == 0) // until the client gives up
                 sendAll(connection, Bytes{'d'});
         },
         4.9, 6.5},
    };
    for (const Case &c : cases) {
        FakeAgent agent(c.script);
        Outcome outcome = exchangeWith(agent.socket(), listRequest);
        agent.finish();
        EXPECT_EQ(outcome.error, unavailable) << c.name;
        EXPECT_GE(outcome.seconds, c.earliest) << c.name;
        EXPECT_LT(outcome.seconds, c.latest) << c.name;
        EXPECT_TRUE(allZero(outcome.frame)) << c.name;
    }
}

TEST(AgentSocket, PathAndPayloadLimitsComeBeforeAnyConnection)
{
    // The socket name makes up the rest after the agent's folder and a slash.
    const std::size_t folderBytes = test_support::TempDir::pattern().size() + 1;
    const auto nameFor = [folderBytes](std::size_t pathBytes) {
        return std::string(pathBytes - folderBytes, 's');
    };
    {
        FakeAgent agent(
            [](int connection) {
                readFrame(connection);
                sendAll(connection, framed({6}));
            },
            nameFor(103));
        ASSERT_EQ(agent.socket().string().size(), 103u);
        EXPECT_EQ(exchangeWith(agent.socket(), listRequest).reply, Bytes{6});
    }
    struct Case {
        const char *name;
        std::size_t pathBytes;
        std::size_t payloadBytes;
    } refused[] = {
        {"104-byte path", 104, 1},
        {"empty payload", folderBytes + 10, 0},
        {"payload of 1048577 bytes", folderBytes + 10, 1048577},
    };
    for (const Case &c : refused) {
        FakeAgent agent([](int) {}, nameFor(c.pathBytes));
        ASSERT_EQ(agent.socket().string().size(), c.pathBytes);
        const std::set<int> listening = openDescriptors();
        Outcome outcome = exchangeWith(agent.socket(), Bytes(c.payloadBytes, 11));
        agent.finish();
        EXPECT_EQ(outcome.error, unavailable) << c.name;
        EXPECT_FALSE(agent.connected()) << c.name;
        EXPECT_EQ(openDescriptors(), listening) << c.name;
    }
    EXPECT_EQ(exchangeWith("", listRequest).error, unavailable);
    EXPECT_EQ(exchangeWith(std::string("/tmp/a\0b", 8), listRequest).error, unavailable);
}

TEST(AgentSocket, NobodyListeningFailsAtConnectAndClosesTheSocket)
{
    fs::path stale;
    {
        FakeAgent gone([](int) {});
        stale = gone.folder() / "stale.sock";
        // A socket file whose listener has closed.
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        strcpy(address.sun_path, stale.c_str());
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ASSERT_EQ(listen(fd, 1), 0);
        ::close(fd);
        ASSERT_TRUE(fs::exists(stale));
        const std::set<int> before = openDescriptors();
        Outcome outcome = exchangeWith(stale, listRequest);
        EXPECT_EQ(outcome.error, unavailable);
        EXPECT_EQ(openDescriptors(), before);
    }
    EXPECT_EQ(exchangeWith(stale, listRequest).error, unavailable); // no file at all
}

TEST(AgentSocket, AnAgentVanishingMidRequestIsAFailureNotASignal)
{
    // SIGPIPE would end this test program; the exchange must not raise it.
    const auto saved = std::signal(SIGPIPE, SIG_DFL);
    FakeAgent agent([](int) {}); // accepts and closes at once, reading nothing
    const std::set<int> listening = openDescriptors();
    Outcome outcome = exchangeWith(agent.socket(), Bytes(1048576, 17));
    agent.finish();
    std::signal(SIGPIPE, saved);
    EXPECT_EQ(outcome.error, unavailable);
    EXPECT_EQ(outcome.frame.size(), 4u + 1048576u);
    EXPECT_TRUE(allZero(outcome.frame));
    EXPECT_EQ(openDescriptors(), listening);
}

namespace {

std::atomic<int> signalsSeen{0};

void countSignal(int) { signalsSeen.fetch_add(1); }

// The system call a thread of this process is blocked in, or -1 while it runs.
long blockedSyscall(pid_t tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string field;
    for (int i = 0; i < 3 && stat >> field; ++i) {
    }
    if (field != "S")
        return -1;
    long number = -1;
    std::ifstream("/proc/self/task/" + std::to_string(tid) + "/syscall") >> number;
    return number;
}

// Waits (at most 5 s) until `tid` is blocked in `syscall`, then interrupts it with SIGUSR1.
bool interruptWhenBlockedIn(pthread_t thread, pid_t tid, long syscall)
{
    const int seen = signalsSeen.load();
    for (auto limit = Clock::now() + std::chrono::seconds(5); blockedSyscall(tid) != syscall;)
        if (Clock::now() > limit)
            return false;
    pthread_kill(thread, SIGUSR1);
    for (auto limit = Clock::now() + std::chrono::seconds(5); signalsSeen.load() == seen;)
        if (Clock::now() > limit)
            return false;
    return true;
}

} // namespace

TEST(AgentSocket, SignalsDuringAWriteAndAReadDoNotFailTheExchange)
{
    struct sigaction action {};
    action.sa_handler = countSignal; // no SA_RESTART: blocked calls return EINTR
    sigemptyset(&action.sa_mask);
    struct sigaction saved {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &saved), 0);

    std::atomic<pid_t> requesterTid{0};
    pthread_t requester{};
    std::atomic<bool> requesterKnown{false};
    bool writesInterrupted = false, readInterrupted = false;
    Bytes received;
    FakeAgent agent([&](int connection) {
        while (!requesterKnown.load() || requesterTid.load() == 0) {
        }
        // A 1 MiB request overfills the socket buffer, so the client blocks in its write.
        writesInterrupted = interruptWhenBlockedIn(requester, requesterTid, SYS_sendto) &&
                            interruptWhenBlockedIn(requester, requesterTid, SYS_sendto);
        received = readFrame(connection);
        readInterrupted = interruptWhenBlockedIn(requester, requesterTid, SYS_recvfrom);
        sendAll(connection, framed({6}));
    });
    const Bytes payload(1048576, 'q');
    Outcome outcome;
    std::thread client([&] {
        requesterTid = static_cast<pid_t>(syscall(SYS_gettid));
        outcome = exchangeWith(agent.socket(), payload);
    });
    requester = client.native_handle();
    requesterKnown = true;
    client.join();
    agent.finish();
    sigaction(SIGUSR1, &saved, nullptr);
    EXPECT_TRUE(writesInterrupted);
    EXPECT_TRUE(readInterrupted);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.reply, Bytes{6});
    EXPECT_EQ(received, framed(payload));
    EXPECT_TRUE(allZero(outcome.frame));
}
