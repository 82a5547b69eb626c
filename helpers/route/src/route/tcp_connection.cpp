/*
 * TCP connections and handshake reads and writes (tcp_connection.h).
 */
#include "route/tcp_connection.h"

#include "helper/helper_exit.h"
#include "helper/terminal_output.h"

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace route {

namespace {

// A proxy that talks while its question waits sent what no request of ours asked for.
helper::FatalError unaskedReply()
{
    return helper::FatalError("The proxy sent a reply before it was asked.");
}

void waitForDescriptor(helper::EventLoop &loop, int fd, short events)
{
    loop.waitFor(fd, events, [] { return false; });
}

// How a connect that waited ended, told without taking the socket's error as SO_ERROR would: a
// reset behind the server's first bytes (a refusal it sent and then aborted) would read as a clean
// close once those bytes were read. Bytes waiting, the peer's close or nothing yet: the connect
// completed and the stream's reads meet the rest. Else the error, the connect's own or, when only
// an open connection meets it, the peer's reset of one with nothing sent before it.
int connectError(int fd)
{
    char byte;
    if (::recv(fd, &byte, 1, MSG_PEEK) >= 0 || errno == EAGAIN || errno == EWOULDBLOCK)
        return 0;
    return errno;
}

// What only an open connection meets: a reset of the connect itself reads ECONNREFUSED.
bool resetAfterConnect(int error) { return error == ECONNRESET || error == EPIPE; }

// 0 on success, else the connect error of this one address. Throws when the connect completed
// and the peer reset it: the destination was reached, so no other address is tried.
int connectOne(helper::EventLoop &loop, const addrinfo *ai, const ConnectTarget &target, int &fd)
{
    fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0)
        return errno;
    int on = 1;
    if (target.noDelay)
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (target.keepalives)
        ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    int error = 0;
    if (::connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            try {
                waitForDescriptor(loop, fd, POLLOUT);
            } catch (...) {
                ::close(fd); // a connect given up (a console's Ctrl-C) leaves no socket behind
                fd = -1;
                throw;
            }
            error = connectError(fd);
        }
    }
    if (error != 0) {
        ::close(fd);
        fd = -1;
    }
    if (resetAfterConnect(error))
        throw helper::FatalError(networkError(error));
    return error;
}

} // namespace

std::string networkError(int error) { return std::string("Network error: ") + std::strerror(error); }

int connectTcp(helper::EventLoop &loop, const ConnectTarget &target)
{
    addrinfo hints{};
    hints.ai_family = target.family == helper::Family::ipv4   ? AF_INET
                      : target.family == helper::Family::ipv6 ? AF_INET6
                                                              : AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *addresses = nullptr;
    std::string port = std::to_string(target.port);
    int status = ::getaddrinfo(target.host.c_str(), port.c_str(), &hints, &addresses);
    if (status != 0)
        throw helper::FatalError("Unable to look up host \"" + target.host + "\": " + ::gai_strerror(status));
    int error = ECONNREFUSED;
    int fd = -1;
    try {
        for (const addrinfo *ai = addresses; ai && fd < 0; ai = ai->ai_next)
            error = connectOne(loop, ai, target, fd);
    } catch (...) {
        ::freeaddrinfo(addresses);
        throw;
    }
    ::freeaddrinfo(addresses);
    if (fd < 0) {
        // The system's sentence names no destination; the user reads which one failed here.
        helper::writeToTerminal("Unable to connect to " + target.host + " port " +
                                std::to_string(target.port) + "\r\n");
        throw helper::FatalError(networkError(error));
    }
    return fd;
}

void HandshakeStream::waitFor(short events) { waitForDescriptor(loop_, fd_, events); }

void HandshakeStream::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0)
            bytes.remove_prefix(static_cast<std::size_t>(n));
        else if (n < 0 && (errno == EAGAIN || errno == EINTR))
            waitFor(POLLOUT);
        else
            throw helper::FatalError(networkError(n < 0 ? errno : EPIPE));
    }
}

bool HandshakeStream::receive()
{
    char chunk[4096];
    for (;;) {
        ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n > 0) {
            buffer_.append(chunk, static_cast<std::size_t>(n));
            return true;
        }
        if (n == 0)
            throw helper::FatalError("The proxy closed the connection.");
        if (errno == EAGAIN)
            return false;
        if (errno != EINTR)
            throw helper::FatalError(networkError(errno));
    }
}

void HandshakeStream::fill()
{
    while (!receive())
        waitFor(POLLIN);
}

HandshakeStream::EndWatch::EndWatch(helper::EventClient &events, HandshakeStream &stream) : stream_(stream)
{
    if (!stream_.buffer_.empty())
        throw unaskedReply(); // behind the reply that led to the question
    watch_ = stream_.loop_.watch(stream_.fd_, POLLIN, [this](short) { take(); });
    withdrawal_ = events.addWithdrawal(*this);
}

void HandshakeStream::EndWatch::take()
{
    try {
        if (stream_.receive())
            throw unaskedReply();
    } catch (...) {
        end_ = std::current_exception();
        watch_.reset();
    }
}

void HandshakeStream::EndWatch::throwIfEnded()
{
    if (end_)
        std::rethrow_exception(end_);
}

std::string HandshakeStream::read(std::size_t count)
{
    while (buffer_.size() < count)
        fill();
    std::string bytes = buffer_.substr(0, count);
    buffer_.erase(0, count);
    return bytes;
}

std::string HandshakeStream::readUntil(std::string_view terminator, std::size_t limit)
{
    std::size_t at;
    while ((at = buffer_.find(terminator)) == std::string::npos && buffer_.size() < limit)
        fill();
    // The whole head, terminator included, fits in the limit, however the reads fell.
    if (at == std::string::npos || at + terminator.size() > limit)
        throw helper::FatalError("The proxy sent an overlong reply.");
    return read(at + terminator.size());
}

std::string HandshakeStream::takeRest()
{
    std::string rest;
    rest.swap(buffer_);
    return rest;
}

} // namespace route
