/*
 * LoopbackPeer: the far end of a fuzzed connection, a TCP listener on 127.0.0.1 served from the
 * helper's own event loop, so the code under test runs as it does against a real server, in one
 * thread. Each connection it accepts is sent the next scripted reply and then the end of the
 * stream (one beyond the script gets the end at once); what the client sends is kept. Every peer
 * of a run listens on the run's one port and resets what it closes, so the connections still
 * waiting out their close hold no port of their own: a run of any length costs one port.
 */
#pragma once

#include "helper/event_loop.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fuzz {

class LoopbackPeer {
public:
    LoopbackPeer(helper::EventLoop &loop, std::vector<std::string> replies)
        : loop_(loop), replies_(std::move(replies)), listener_(listenOnRunPort())
    {
        listening_ = loop_.watch(listener_, POLLIN, [this](short) { accept(); });
    }

    ~LoopbackPeer()
    {
        for (const auto &[fd, connection] : connections_)
            ::close(fd);
        ::close(listener_);
    }

    LoopbackPeer(const LoopbackPeer &) = delete;
    LoopbackPeer &operator=(const LoopbackPeer &) = delete;

    int port() const { return runPort_; }
    // Everything the clients sent so far, connection after connection.
    const std::string &received() const { return received_; }

private:
    // A set-up call that failed ends the run, saying which call and why.
    [[noreturn]] static void setUpFailed(const char *call)
    {
        std::fprintf(stderr, "LoopbackPeer: %s failed: %s\n", call, std::strerror(errno));
        std::abort();
    }

    static bool bindTo(int fd, int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(std::uint16_t(port));
        return ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }

    // A listener on the port of the run's earlier peers (on a new one the first time, or when
    // another program took it in between). Its connections inherit its linger, so closing one
    // resets it: an orderly close after the client's own would leave the client's port waiting.
    static int listenOnRunPort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            setUpFailed("socket");
        const int on = 1;
        if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
            setUpFailed("setsockopt SO_REUSEADDR");
        const linger reset{1, 0};
        if (::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset) != 0)
            setUpFailed("setsockopt SO_LINGER");
        if (!bindTo(fd, runPort_)) {
            const bool portTaken = runPort_ != 0 && errno == EADDRINUSE;
            if (!portTaken || !bindTo(fd, 0))
                setUpFailed("bind");
        }
        if (::listen(fd, 4) != 0)
            setUpFailed("listen");
        sockaddr_in address{};
        socklen_t length = sizeof address;
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            setUpFailed("getsockname");
        runPort_ = ntohs(address.sin_port);
        return fd;
    }

    struct Connection {
        std::string reply;
        std::size_t written = 0;
        helper::Registration watched;
    };

    void accept()
    {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        Connection connection;
        if (next_ < replies_.size())
            connection.reply = replies_[next_];
        ++next_;
        connection.watched =
            loop_.watch(fd, POLLIN | POLLOUT, [this, fd](short revents) { service(fd, revents); });
        connections_[fd] = std::move(connection);
    }

    void service(int fd, short revents)
    {
        Connection &connection = connections_[fd];
        if (revents & POLLOUT) {
            const std::string &reply = connection.reply;
            const ssize_t n = ::send(fd, reply.data() + connection.written, reply.size() - connection.written,
                                     MSG_NOSIGNAL);
            if (n > 0)
                connection.written += std::size_t(n);
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || connection.written == reply.size()) {
                ::shutdown(fd, SHUT_WR);
                loop_.setEvents(fd, POLLIN);
            }
        }
        if (revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                received_.append(buffer, std::size_t(n));
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                connections_.erase(fd);
                ::close(fd);
            }
        }
    }

    helper::EventLoop &loop_;
    std::vector<std::string> replies_;
    std::size_t next_ = 0;
    int listener_ = -1;
    // The port of every peer of this run once the first has listened.
    inline static int runPort_ = 0;
    std::map<int, Connection> connections_;
    std::string received_;
    helper::Registration listening_;
};

} // namespace fuzz
