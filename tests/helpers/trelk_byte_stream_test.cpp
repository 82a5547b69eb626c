/*
 * trelk's byte stream in process, over a loopback TCP connection: a peer's urgent byte reaches
 * its handler wherever it lands, with the data, after it, or in the gap between the stream's
 * check of the urgent mark and its read (a read at the mark steps over the byte for good); and
 * the stream's reading waits only while more is owed to the peer than the user's input can make.
 */
#include "support/tcp_peers.h"

#include "helper/event_loop.h"
#include "trelk/byte_stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr unsigned char windowSizeRequest = 0x80;

// The peer's end while the gap between the check of the mark and the read is to be hit, else -1.
int gapSender = -1;

bool atMark(int fd)
{
    int mark = 0;
    return ::ioctl(fd, SIOCATMARK, &mark) == 0 && mark == 1;
}

// Until the urgent byte sent just now has come in (or was taken): the mark is then where the
// reader is.
void awaitMark(int fd)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!atMark(fd) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

// The stream's sockatmark, in place of the C library's, which answers the same. Once a test arms
// it, the first time the stream has read everything before the mark, the peer's urgent byte is
// sent and let in after the answer was found and before it returns, as when the reader is
// preempted between its check and its read.
extern "C" int sockatmark(int fd) noexcept
{
    int mark = 0;
    if (::ioctl(fd, SIOCATMARK, &mark) != 0)
        return -1;
    int unread = 0;
    if (gapSender >= 0 && mark == 0 && ::ioctl(fd, FIONREAD, &unread) == 0 && unread == 0) {
        (void)::send(std::exchange(gapSender, -1), &windowSizeRequest, 1, MSG_OOB);
        awaitMark(fd);
    }
    return mark;
}

namespace {

struct Terminal : trelk::BackendHost {
    std::string shown;
    void deliver(std::string_view bytes) override { shown += bytes; }
    bool terminalFull() const override { return false; }
    void ended(int) override {}
    void lineModesChanged() override {}
    void backendWritable() override {}
};

// A connected loopback pair: the stream's end (non-blocking) and the peer's.
std::pair<int, int> connectedPair()
{
    std::uint16_t port = 0;
    int listener = sshtest::holdLoopbackPort(port);
    int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    EXPECT_EQ(::connect(client, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    int peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ::close(listener);
    ::fcntl(client, F_SETFL, O_NONBLOCK);
    return {client, peer};
}

TEST(TrelkByteStream, AnUrgentByteIsTakenWhereverItLands)
{
    enum class Moment { withTheData, whileTheStreamWaits, betweenTheMarkCheckAndTheRead };
    const struct {
        const char *name;
        Moment moment;
    } cases[] = {
        {"in the same segment as the data", Moment::withTheData},
        {"after the data, while the stream waits", Moment::whileTheStreamWaits},
        {"between the check of the mark and the read", Moment::betweenTheMarkCheckAndTheRead},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        helper::EventLoop loop;
        Terminal terminal;
        std::vector<unsigned char> urgent;
        auto [client, peer] = connectedPair();
        trelk::ByteStream::Handlers handlers;
        handlers.data = [&](std::string_view bytes) { terminal.deliver(bytes); };
        handlers.closed = [] {};
        handlers.urgent = [&](unsigned char byte) { urgent.push_back(byte); };
        handlers.errorSentence = [](int) { return std::string("network error"); };
        trelk::ByteStream stream(loop, terminal, client, handlers);

        const std::string data("\0welcome\r\n", 10);
        if (c.moment == Moment::withTheData) {
            // The last byte of an urgent send is the urgent one.
            const std::string both = data + char(windowSizeRequest);
            ASSERT_EQ(::send(peer, both.data(), both.size(), MSG_OOB), ssize_t(both.size()));
        } else {
            ASSERT_TRUE(sshtest::writeAll(peer, data));
        }
        helper::Registration sending;
        if (c.moment == Moment::whileTheStreamWaits)
            sending = loop.after(std::chrono::milliseconds(100),
                                 [&] { (void)::send(peer, &windowSizeRequest, 1, MSG_OOB); });
        if (c.moment == Moment::betweenTheMarkCheckAndTheRead)
            gapSender = peer;

        bool expired = false;
        const helper::Registration patience = loop.after(std::chrono::seconds(5), [&] { expired = true; });
        loop.runUntil([&] { return !urgent.empty() || expired; });
        gapSender = -1;
        EXPECT_EQ(urgent, std::vector<unsigned char>{windowSizeRequest});
        EXPECT_EQ(terminal.shown, data); // the urgent byte is never shown as data
        ::close(peer);
    }
}

// The peer does not read. What the user sends fills the queue to its high-water mark of 256 KiB,
// where the user's input waits; the peer, as one that echoes, writes back and is still read, so a
// peer that takes nothing until its echo is taken cannot stall with us. Answers owed past twice
// the mark, 512 KiB, hold the reading until the peer takes them; what it wrote meanwhile then
// arrives. The figures are written out, so that a hold at another point fails here.
TEST(TrelkByteStream, ReadingWaitsOnlyForWhatTheUsersInputCannotOwe)
{
    constexpr std::size_t KiB = 1024;
    helper::EventLoop loop;
    Terminal terminal;
    auto [client, peer] = connectedPair();
    // Small kernel buffers, so that what is queued is what the kernel could not take.
    const int small = 16384;
    ::setsockopt(client, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    ::setsockopt(peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    trelk::ByteStream::Handlers handlers;
    handlers.data = [&](std::string_view bytes) { terminal.deliver(bytes); };
    handlers.closed = [] {};
    handlers.errorSentence = [](int) { return std::string("network error"); };
    trelk::ByteStream stream(loop, terminal, client, handlers);
    auto shown = [&](const std::string &text) {
        bool expired = false;
        const helper::Registration timer = loop.after(std::chrono::seconds(10), [&] { expired = true; });
        loop.runUntil([&] { return terminal.shown.find(text) != std::string::npos || expired; });
        return !expired;
    };
    auto unread = [](int fd) {
        int bytes = 0;
        return ::ioctl(fd, FIONREAD, &bytes) == 0 ? bytes : 0;
    };

    // The kernel's buffers are filled first, until they take nothing more for a while, so that
    // the queue that follows stays where it is put.
    const std::string typing(4 * KiB, 't');
    std::size_t written = 0;
    for (pollfd p{client, POLLOUT, 0}; ::poll(&p, 1, 200) == 1;)
        for (ssize_t n; (n = ::write(client, typing.data(), typing.size())) > 0;)
            written += static_cast<std::size_t>(n);
    auto queue = [&](std::size_t bytes, char c) {
        stream.write(std::string(bytes, c));
        written += bytes;
    };
    queue(252 * KiB, 't');
    EXPECT_FALSE(stream.outputFull());
    queue(8 * KiB, 't'); // 260 KiB queued
    EXPECT_TRUE(stream.outputFull());
    ASSERT_TRUE(sshtest::writeAll(peer, "echoed"));
    EXPECT_TRUE(shown("echoed"));

    queue(188 * KiB, 'a'); // 448 KiB: the peer is still read
    ASSERT_TRUE(sshtest::writeAll(peer, "still"));
    EXPECT_TRUE(shown("still"));

    queue(128 * KiB, 'a'); // 576 KiB: held
    ASSERT_TRUE(sshtest::writeAll(peer, "later"));
    while (unread(client) == 0)
        std::this_thread::yield();
    bool turned = false;
    const helper::Registration turn = loop.after(std::chrono::milliseconds(0), [&] { turned = true; });
    loop.runUntil([&] { return turned; }); // one turn, the bytes waiting
    EXPECT_EQ(terminal.shown.find("later"), std::string::npos);

    std::atomic<std::size_t> taken{0};
    std::thread reader([&, peer = peer] {
        char sink[65536];
        for (ssize_t n; taken < written && (n = ::read(peer, sink, sizeof sink)) > 0;)
            taken += static_cast<std::size_t>(n);
        sshtest::writeAll(peer, "end");
    });
    EXPECT_TRUE(shown("later"));
    EXPECT_TRUE(shown("end"));
    reader.join();
    EXPECT_EQ(taken, written); // everything owed went out, in full
    ::close(peer);
}

} // namespace
