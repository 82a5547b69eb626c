/*
 * The socket side of a forwarded connection (see socket_relay.h).
 */
#include "ssh/connection/socket_relay.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace ssh {
namespace {
constexpr size_t kReadChunk = 32 * 1024; // one full data packet
constexpr int kReadsPerStep = 8;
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
    bool want_read =
        relaying() ? channel_->queued() < kQueueHigh : (on_prelude && prelude_open_ && !finishing_);
    if (want_read && !read_eof_)
        ev |= POLLIN;
    if (out_pos_ < out_.size())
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
            channel_->refuse(OpenFailure::ConnectFailed, "Connection refused");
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
    uint8_t buf[kReadChunk];
    for (int i = 0; i < kReadsPerStep && fd_ >= 0 && (events() & POLLIN); i++) {
        ssize_t n = recv(fd_, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n < 0)
            return abort();
        if (n == 0) {
            read_eof_ = true;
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
            on_prelude(*this);
        }
    }
    maybeClose();
}

void SocketRelay::writeSocket()
{
    while (fd_ >= 0 && out_pos_ < out_.size()) {
        ssize_t n = send(fd_, out_.data() + out_pos_, out_.size() - out_pos_, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0)
            return abort();
        size_t sent = static_cast<size_t>(n);
        out_pos_ += sent;
        size_t ours = std::min(sent, local_bytes_);
        local_bytes_ -= ours;
        if (channel_ && sent > ours)
            channel_->consumed(sent - ours);
    }
    if (out_pos_ == out_.size()) {
        out_.clear();
        out_pos_ = 0;
    } else if (out_pos_ > out_.size() / 2) {
        out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(out_pos_));
        out_pos_ = 0;
    }
    maybeClose();
}

void SocketRelay::maybeClose()
{
    if (fd_ < 0 || out_pos_ < out_.size())
        return;
    if (finishing_ || (!channel_ && !connecting_ && !(on_prelude && prelude_open_)))
        return closeSocket();
    if (channel_eof_ && !shut_write_) {
        shutdown(fd_, SHUT_WR);
        shut_write_ = true;
    }
    if (read_eof_ && shut_write_ && channel_)
        channel_->close();
}

void SocketRelay::sendLocal(ByteView bytes)
{
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    local_bytes_ += bytes.size();
    writeSocket();
}

void SocketRelay::finishAfterFlush()
{
    finishing_ = true;
    maybeClose();
}

void SocketRelay::onOpenResult(Channel &, bool ok, const std::string &why)
{
    if (on_open)
        on_open(*this, ok, why);
    if (ok) {
        // Whatever the client sent after its SOCKS request goes first.
        if (!prelude_.empty())
            channel_->write(prelude_);
        prelude_.clear();
        if (read_eof_)
            channel_->sendEof();
        on_prelude = nullptr;
        return;
    }
    channel_ = nullptr; // destroyed after this returns
    if (!on_open)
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
    channel_eof_ = true;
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
    out_pos_ = local_bytes_ = 0;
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
