/*
 * The rate-limited relay of the tests (slow_relay.h): one poll loop over every connection, each
 * direction given credit at its rate and reading only what its credit allows.
 */
#include "slow_relay.h"

#include "tcp_peers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

namespace sshtest {

namespace {

sockaddr_in targetAddress(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    return a;
}

// One direction of a connection: what it read and has still to write, and the credit it may read.
struct RelayDirection {
    int from, to;
    std::string pending;
    double credit = 0;
    bool ended = false; // its reader came to the end, or either side failed
};

struct RelayConnection {
    RelayDirection up, down;
    bool over() const { return (up.ended && up.pending.empty()) && (down.ended && down.pending.empty()); }
};

constexpr double kRelayBurst = 16 * 1024; // the most credit a direction saves while it idles

} // namespace

SlowRelay::SlowRelay(int target, std::size_t bytesPerSecond) : target_(target), rate_(bytesPerSecond)
{
    std::uint16_t port = 0;
    listener_ = holdLoopbackPort(port); // a backlog of one: the tests connect one console at a time
    port_ = port;
    thread_ = std::thread([this] { serve(); });
}

SlowRelay::~SlowRelay()
{
    stop_ = true;
    thread_.join();
    close(listener_);
}

void SlowRelay::serve()
{
    std::vector<RelayConnection> connections;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    while (!stop_) {
        const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
        const double earned = std::chrono::duration<double>(now - last).count() * static_cast<double>(rate_);
        last = now;
        std::vector<pollfd> fds{{listener_, POLLIN, 0}};
        std::vector<std::pair<RelayDirection *, bool>>
            polled; // each entry's direction, and whether it writes
        for (RelayConnection &connection : connections) {
            for (RelayDirection *d : {&connection.up, &connection.down}) {
                d->credit = std::min(d->credit + earned, kRelayBurst);
                if (!d->pending.empty()) {
                    fds.push_back({d->to, POLLOUT, 0});
                    polled.emplace_back(d, true);
                } else if (!d->ended && d->credit >= 1) {
                    fds.push_back({d->from, POLLIN, 0});
                    polled.emplace_back(d, false);
                }
            }
        }
        if (poll(fds.data(), fds.size(), 5) <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a = targetAddress(target_);
            if (client >= 0 && connect(server, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) {
                connections.push_back(
                    {RelayDirection{client, server, {}}, RelayDirection{server, client, {}}});
                continue; // the entries polled were taken before the vector grew
            }
            close(client);
            close(server);
        }
        for (std::size_t i = 1; i < fds.size(); i++) {
            auto [d, writes] = polled[i - 1];
            if (fds[i].revents == 0)
                continue;
            if (writes) {
                const ssize_t n =
                    send(d->to, d->pending.data(), d->pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0)
                    d->pending.erase(0, static_cast<std::size_t>(n));
                else if (n < 0 && errno != EAGAIN)
                    d->pending.clear(), d->ended = true;
                if (d->ended && d->pending.empty())
                    shutdown(d->to, SHUT_WR);
                continue;
            }
            char buffer[65536];
            const std::size_t want = std::min(sizeof buffer, static_cast<std::size_t>(d->credit));
            const ssize_t n = recv(d->from, buffer, want, MSG_DONTWAIT);
            if (n > 0) {
                d->pending.assign(buffer, static_cast<std::size_t>(n));
                d->credit -= static_cast<double>(n);
            } else if (n == 0 || errno != EAGAIN) {
                d->ended = true;
                shutdown(d->to, SHUT_WR);
            }
        }
        std::erase_if(connections, [](const RelayConnection &c) {
            if (!c.over())
                return false;
            close(c.up.from);
            close(c.up.to);
            return true;
        });
    }
    for (const RelayConnection &connection : connections) {
        close(connection.up.from);
        close(connection.up.to);
    }
}

} // namespace sshtest
