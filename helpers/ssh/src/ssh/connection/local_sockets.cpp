/*
 * Listening and connecting sockets for forwarding (see local_sockets.h).
 */
#include "ssh/connection/local_sockets.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ssh {
namespace {

constexpr int backlog = 64;

std::string stripBrackets(std::string_view s)
{
    if (s.size() >= 2 && s.front() == '[' && s.back() == ']')
        s = s.substr(1, s.size() - 2);
    return std::string(s);
}

// A numeric address into a socket address; false when it is not one.
bool numericAddress(const std::string &address, uint16_t port, sockaddr_storage &out, socklen_t &len)
{
    out = {};
    auto *v4 = reinterpret_cast<sockaddr_in *>(&out);
    if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        len = sizeof *v4;
        return true;
    }
    auto *v6 = reinterpret_cast<sockaddr_in6 *>(&out);
    if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        len = sizeof *v6;
        return true;
    }
    return false;
}

int failWith(int fd, std::string &error)
{
    error = std::strerror(errno);
    if (fd >= 0)
        close(fd);
    return -1;
}

} // namespace

std::vector<std::string> listenAddresses(std::string_view bind, bool accept_all)
{
    if (bind.empty())
        return accept_all ? std::vector<std::string>{"0.0.0.0", "::"}
                          : std::vector<std::string>{"127.0.0.1", "::1"};
    if (bind == "localhost")
        return {"127.0.0.1", "::1"};
    if (bind == "*")
        return {"0.0.0.0", "::"};
    std::string plain = stripBrackets(bind);
    sockaddr_storage ss;
    socklen_t len;
    if (!numericAddress(plain, 0, ss, len))
        return {};
    return {plain};
}

int openListener(const std::string &address, uint16_t port, std::string &error)
{
    sockaddr_storage ss;
    socklen_t len = 0;
    if (!numericAddress(address, port, ss, len)) {
        error = "not a numeric address";
        return -1;
    }
    int fd = socket(ss.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return failWith(fd, error);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (ss.ss_family == AF_INET6)
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
    if (bind(fd, reinterpret_cast<sockaddr *>(&ss), len) != 0 || listen(fd, backlog) != 0)
        return failWith(fd, error);
    return fd;
}

uint16_t localPort(int fd)
{
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (getsockname(fd, reinterpret_cast<sockaddr *>(&ss), &len) != 0)
        return 0;
    if (ss.ss_family == AF_INET)
        return ntohs(reinterpret_cast<sockaddr_in *>(&ss)->sin_port);
    return ntohs(reinterpret_cast<sockaddr_in6 *>(&ss)->sin6_port);
}

std::pair<std::string, uint16_t> peerAddress(int fd)
{
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    char text[INET6_ADDRSTRLEN] = "";
    if (getpeername(fd, reinterpret_cast<sockaddr *>(&ss), &len) != 0)
        return {"", 0};
    if (ss.ss_family == AF_INET) {
        auto *a = reinterpret_cast<sockaddr_in *>(&ss);
        inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        return {text, ntohs(a->sin_port)};
    }
    auto *a = reinterpret_cast<sockaddr_in6 *>(&ss);
    inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
    return {text, ntohs(a->sin6_port)};
}

int connectTcp(const std::string &host, uint16_t port, std::string &error)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo *found = nullptr;
    std::string plain = stripBrackets(host);
    if (int rc = getaddrinfo(plain.c_str(), std::to_string(port).c_str(), &hints, &found); rc != 0) {
        error = gai_strerror(rc);
        return -1;
    }
    // The first address only: trying the rest would need one connect after another.
    int fd = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, found->ai_addr, found->ai_addrlen) != 0 && errno != EINPROGRESS) {
        freeaddrinfo(found);
        return failWith(fd, error);
    }
    freeaddrinfo(found);
    if (fd < 0)
        return failWith(fd, error);
    return fd;
}

int connectUnix(const std::string &path, std::string &error)
{
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof a.sun_path) {
        error = "socket path too long";
        return -1;
    }
    std::memcpy(a.sun_path, path.data(), path.size());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0 || (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 && errno != EINPROGRESS))
        return failWith(fd, error);
    return fd;
}

std::string endpointText(std::string_view host, uint32_t port)
{
    std::string h = stripBrackets(host);
    if (h.find(':') != std::string::npos)
        return "[" + h + "]:" + std::to_string(port);
    return h + ":" + std::to_string(port);
}

} // namespace ssh
