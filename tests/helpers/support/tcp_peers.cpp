/*
 * The echo server and forwarding client of the tests (see tcp_peers.h).
 */
#include "tcp_peers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/rand.h>

#include <cstring>

namespace sshtest {

EchoServer::EchoServer()
{
    listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listen_fd_, reinterpret_cast<sockaddr *>(&a), sizeof a);
    listen(listen_fd_, 16);
    socklen_t len = sizeof a;
    getsockname(listen_fd_, reinterpret_cast<sockaddr *>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
}

EchoServer::~EchoServer()
{
    stop_ = true;
    shutdown(listen_fd_, SHUT_RDWR);
    thread_.join();
    close(listen_fd_);
}

void EchoServer::serve()
{
    while (!stop_) {
        pollfd p{listen_fd_, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        connections_++;
        char buf[65536];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0)
            if (!writeAll(fd, std::string(buf, static_cast<size_t>(n))))
                break;
        close(fd);
    }
}

bool writeAll(int fd, const std::string &data)
{
    size_t at = 0;
    while (at < data.size()) {
        ssize_t n = send(fd, data.data() + at, data.size() - at, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

std::function<bool(int fd)> socks5Connect(int port)
{
    return [port](int fd) {
        std::string request = std::string("\x05\x01\x00\x05\x01\x00\x01\x7f\x00\x00\x01", 11);
        request += static_cast<char>(port >> 8);
        request += static_cast<char>(port & 0xFF);
        return writeAll(fd, request) && readExact(fd, 2) == std::string("\x05\x00", 2) &&
               readExact(fd, 10).substr(0, 2) == std::string("\x05\x00", 2);
    };
}

std::string readExact(int fd, size_t n)
{
    std::string out(n, '\0');
    size_t at = 0;
    while (at < n) {
        ssize_t got = recv(fd, out.data() + at, n - at, 0);
        if (got <= 0)
            return "";
        at += static_cast<size_t>(got);
    }
    return out;
}

std::string randomBytes(size_t n)
{
    std::string s(n, '\0');
    RAND_bytes(reinterpret_cast<unsigned char *>(s.data()), static_cast<int>(n));
    return s;
}

int holdLoopbackPort(uint16_t &port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(fd, 1) != 0) {
        close(fd);
        return -1;
    }
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

std::string sendAndReceive(int port, const std::string &data, const std::function<bool(int fd)> &handshake,
                           bool ipv6)
{
    return sendAndReceiveAt(ipv6 ? "::1" : "127.0.0.1", port, data, handshake);
}

std::string sendAndReceiveAt(const std::string &address, int port, const std::string &data,
                             const std::function<bool(int fd)> &handshake)
{
    const bool ipv6 = address.find(':') != std::string::npos;
    int fd = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage ss{};
    socklen_t len;
    if (ipv6) {
        auto *a = reinterpret_cast<sockaddr_in6 *>(&ss);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET6, address.c_str(), &a->sin6_addr);
        len = sizeof *a;
    } else {
        auto *a = reinterpret_cast<sockaddr_in *>(&ss);
        a->sin_family = AF_INET;
        a->sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, address.c_str(), &a->sin_addr);
        len = sizeof *a;
    }
    if (connect(fd, reinterpret_cast<sockaddr *>(&ss), len) != 0) {
        close(fd);
        return std::string("<connect: ") + strerror(errno) + ">";
    }
    if (handshake && !handshake(fd)) {
        close(fd);
        return "<handshake refused>";
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::string got;
    size_t sent = 0;
    bool shut = false;
    char buf[65536];
    while (true) {
        if (sent == data.size() && !shut) {
            shutdown(fd, SHUT_WR);
            shut = true;
        }
        pollfd p{fd, static_cast<short>(POLLIN | (shut ? 0 : POLLOUT)), 0};
        if (poll(&p, 1, 30000) <= 0) {
            close(fd);
            return "<timeout after " + std::to_string(got.size()) + " bytes>";
        }
        if (p.revents & POLLOUT) {
            ssize_t n =
                send(fd, data.data() + sent, std::min<size_t>(data.size() - sent, 65536), MSG_NOSIGNAL);
            if (n > 0)
                sent += static_cast<size_t>(n);
        }
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN))
                break;
            if (n > 0)
                got.append(buf, static_cast<size_t>(n));
        }
    }
    close(fd);
    return got;
}

} // namespace sshtest
