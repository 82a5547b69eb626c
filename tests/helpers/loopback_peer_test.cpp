/*
 * The fuzz targets' loopback peer (helpers/route/fuzz/loopback_peer.h) in the helpers' own event
 * loop: each connection gets its scripted reply and the end of the stream, what clients send is
 * kept, and the peers of one run share one port, so a run of many executions costs one port.
 */
#include "../../helpers/route/fuzz/loopback_peer.h"

#include "helper/event_loop.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr auto patience = 5s;

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(std::uint16_t(port));
    return address;
}

// A client of the peer at `port`: sends `sent`, then reads until the peer ends the stream, the
// loop serving the peer meanwhile. What it read, or nothing when the peer never connected or
// ended it.
std::optional<std::string> exchange(helper::EventLoop &loop, int port, const std::string &sent)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port);
    std::optional<std::string> received;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 ||
        errno == EINPROGRESS) {
        if (loop.waitFor(fd, POLLOUT, patience) &&
            ::send(fd, sent.data(), sent.size(), MSG_NOSIGNAL) == ssize_t(sent.size())) {
            std::string bytes;
            char buffer[4096];
            while (loop.waitFor(fd, POLLIN, patience)) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n > 0) {
                    bytes.append(buffer, std::size_t(n));
                } else {
                    if (n == 0)
                        received = bytes;
                    break;
                }
            }
        }
    }
    ::close(fd);
    return received;
}

// Turns of the loop until `met` holds, at most `patience`; whether it held.
bool serveUntil(helper::EventLoop &loop, const std::function<bool()> &met)
{
    bool expired = false;
    const helper::Registration timer = loop.after(patience, [&expired] { expired = true; });
    loop.runUntil([&] { return met() || expired; });
    return met();
}

// A listener of another program's on `port`, as taken between two peers.
struct PortTaker {
    explicit PortTaker(int port) : fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        const sockaddr_in address = loopback(port);
        const int on = 1; // past the run's connections waiting out their close
        taken = ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
                ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 &&
                ::listen(fd, 1) == 0;
    }
    ~PortTaker() { ::close(fd); }
    PortTaker(const PortTaker &) = delete;
    PortTaker &operator=(const PortTaker &) = delete;

    int fd;
    bool taken = false;
};

TEST(LoopbackPeer, EachConnectionGetsTheNextReplyAndTheEndOfTheStream)
{
    helper::EventLoop loop;
    fuzz::LoopbackPeer peer(loop, {"HTTP/1.1 407 Proxy\r\n\r\n", "HTTP/1.1 200 OK\r\n\r\n"});
    const struct {
        std::string sent, reply;
    } connections[] = {
        {"CONNECT a", "HTTP/1.1 407 Proxy\r\n\r\n"},
        {"CONNECT b", "HTTP/1.1 200 OK\r\n\r\n"},
        {"beyond the script", ""},
    };
    std::string sent;
    for (const auto &connection : connections) {
        EXPECT_EQ(exchange(loop, peer.port(), connection.sent), connection.reply) << connection.sent;
        sent += connection.sent;
    }
    EXPECT_TRUE(serveUntil(loop, [&] { return peer.received() == sent; })) << peer.received();
}

// Each execution of a fuzz target makes its peers anew: they take the run's one port, whatever
// their connections did, and a new one only when another program took it in between.
TEST(LoopbackPeer, PeersOneAfterTheOtherShareOnePort)
{
    helper::EventLoop loop;
    int runPort = 0;
    {
        fuzz::LoopbackPeer first(loop, {"reply"});
        runPort = first.port();
        EXPECT_EQ(exchange(loop, runPort, "request"), "reply");
    }
    for (int execution = 0; execution < 3; ++execution) {
        fuzz::LoopbackPeer next(loop, {"again"});
        EXPECT_EQ(next.port(), runPort) << "execution " << execution;
        EXPECT_EQ(exchange(loop, next.port(), "request"), "again") << "execution " << execution;
    }

    int movedTo = 0;
    {
        const PortTaker other(runPort);
        ASSERT_TRUE(other.taken);
        fuzz::LoopbackPeer moved(loop, {"moved"});
        movedTo = moved.port();
        EXPECT_NE(movedTo, runPort);
        EXPECT_EQ(exchange(loop, movedTo, "request"), "moved");
    }
    fuzz::LoopbackPeer after(loop, {});
    EXPECT_EQ(after.port(), movedTo);
}

} // namespace
