/*
 * The socket side of a forwarded connection (see socket_relay.h).
 */
#include "ssh/connection/socket_relay.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace ssh {
namespace {
constexpr size_t readChunk = 32 * 1024; // one full data packet
constexpr int readsPerStep = 8;
} // namespace

SocketRelay::SocketRelay(int fd, bool connecting) : fd_(fd), connecting_(connecting) {}

SocketRelay::~SocketRelay()
{
    if (channel_)
        channel_->detach();
    closeSocket();
}

short SocketRelay::events() const
{
    if (fd_ < 0)
        return 0;
    if (connecting_)
        return POLLOUT;
    short ev = 0;
    bool want_read = relaying() ? channel_->queued() < queueHigh : (onPrelude && preludeOpen_ && !finishing_);
    if (want_read && !readEof_)
        ev |= POLLIN;
    if (outPos_ < out_.size())
        ev |= POLLOUT;
    return ev;
}

void SocketRelay::ready(short revents)
{
    if (fd_ < 0 || revents == 0)
        return;
    if (connecting_)
        return finishConnect();
    if (revents & POLLOUT)
        writeSocket();
    if (fd_ >= 0 && (revents & (POLLIN | POLLHUP | POLLERR))) {
        if (events() & POLLIN)
            readSocket();
        else if (revents & POLLERR)
            abort();
    }
}

void SocketRelay::finishConnect()
{
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
        err = errno;
    connecting_ = false;
    if (err != 0) {
        if (channel_) {
            channel_->refuse(OpenFailure::connectFailed, "Connection refused");
            channel_->detach();
        }
        channel_ = nullptr;
        closeSocket();
        return;
    }
    if (channel_)
        channel_->confirm();
}

void SocketRelay::readSocket()
{
    uint8_t buf[readChunk];
    for (int i = 0; i < readsPerStep && fd_ >= 0 && (events() & POLLIN); i++) {
        ssize_t n = recv(fd_, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n < 0)
            return abort();
        if (n == 0) {
            readEof_ = true;
            if (relaying())
                channel_->sendEof();
            else if (!channel_)
                closeSocket(); // gone before asking for anything
            break;
        }
        ByteView got(buf, static_cast<size_t>(n));
        if (relaying()) {
            channel_->write(got);
        } else {
            prelude_.insert(prelude_.end(), got.begin(), got.end());
            onPrelude(*this);
        }
    }
    maybeClose();
}

void SocketRelay::writeSocket()
{
    while (fd_ >= 0 && outPos_ < out_.size()) {
        ssize_t n = send(fd_, out_.data() + outPos_, out_.size() - outPos_, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0)
            return abort();
        size_t sent = static_cast<size_t>(n);
        outPos_ += sent;
        size_t ours = std::min(sent, localBytes_);
        localBytes_ -= ours;
        if (channel_ && sent > ours)
            channel_->consumed(sent - ours);
    }
    if (outPos_ == out_.size()) {
        out_.clear();
        outPos_ = 0;
    } else if (outPos_ > out_.size() / 2) {
        out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(outPos_));
        outPos_ = 0;
    }
    maybeClose();
}

void SocketRelay::maybeClose()
{
    if (fd_ < 0 || outPos_ < out_.size())
        return;
    if (finishing_ || (!channel_ && !connecting_ && !(onPrelude && preludeOpen_)))
        return closeSocket();
    if (channelEof_ && !shutWrite_) {
        shutdown(fd_, SHUT_WR);
        shutWrite_ = true;
    }
    if (readEof_ && shutWrite_ && channel_)
        channel_->close();
}

void SocketRelay::sendLocal(ByteView bytes)
{
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    localBytes_ += bytes.size();
    writeSocket();
}

void SocketRelay::finishAfterFlush()
{
    finishing_ = true;
    maybeClose();
}

void SocketRelay::onOpenResult(Channel &, bool ok, const std::string &why)
{
    if (onOpen)
        onOpen(*this, ok, why);
    if (ok) {
        // Whatever the client sent after its SOCKS request goes first.
        if (!prelude_.empty())
            channel_->write(prelude_);
        prelude_.clear();
        if (readEof_)
            channel_->sendEof();
        onPrelude = nullptr;
        return;
    }
    channel_ = nullptr; // destroyed after this returns
    if (!onOpen)
        closeSocket();
    else
        finishAfterFlush();
}

void SocketRelay::onData(Channel &, ByteView data, uint32_t)
{
    if (fd_ < 0)
        return;
    out_.insert(out_.end(), data.begin(), data.end());
    writeSocket();
}

void SocketRelay::onEof(Channel &)
{
    channelEof_ = true;
    maybeClose();
}

void SocketRelay::onClosed(Channel &)
{
    channel_ = nullptr;
    // What the peer sent before closing is still written; then the socket closes.
    finishing_ = true;
    maybeClose();
}

void SocketRelay::abort()
{
    if (channel_)
        channel_->detach();
    channel_ = nullptr;
    closeSocket();
}

void SocketRelay::closeSocket()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    out_.clear();
    outPos_ = localBytes_ = 0;
}

} // namespace ssh

namespace ssh {

SocketRelay &RelaySet::add(std::unique_ptr<SocketRelay> relay)
{
    relays_.push_back(std::move(relay));
    return *relays_.back();
}

void RelaySet::collect(std::vector<pollfd> &fds)
{
    polled_ = relays_.size();
    // A relay waiting for its channel is left out, or a hung-up socket would wake the loop at once.
    for (size_t i = 0; i < polled_; i++) {
        short ev = relays_[i]->events();
        fds.push_back({ev ? relays_[i]->fd() : -1, ev, 0});
    }
}

void RelaySet::dispatch(std::span<const pollfd> fds)
{
    for (size_t i = 0; i < polled_ && i < fds.size(); i++)
        relays_[i]->ready(fds[i].revents);
    std::erase_if(relays_, [](const auto &r) { return r->done(); });
}

} // namespace ssh
