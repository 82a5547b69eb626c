/*
 * One local stream socket joined to one channel: bytes read from the socket go out on the
 * channel while the channel's queue is short, the channel's data is written to the socket and
 * only then given back as window, and EOF and close pass across in both directions. Used by
 * local, remote and dynamic forwarding (forwarding.h) and the agent relay; polled by their owner.
 */
#pragma once

#include <poll.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ssh/connection/channel.h"

namespace ssh {

class SocketRelay final : public ChannelHandler {
public:
    // Channel data queued unsent beyond which the socket is not read.
    static constexpr size_t queueHigh = 256 * 1024;

    // fd: a non-blocking stream socket, connected or (connecting) with a connect in progress; owned.
    SocketRelay(int fd, bool connecting);
    ~SocketRelay() override;
    SocketRelay(const SocketRelay &) = delete;
    SocketRelay &operator=(const SocketRelay &) = delete;

    // The channel to relay: one we are opening, or one the peer opened, which is confirmed once
    // the connect succeeds and refused when it fails.
    void attach(Channel *ch) { channel_ = ch; }
    // Before a channel is open, bytes read from the socket collect in prelude() and this runs
    // (the SOCKS negotiation); without it the socket is not read until then.
    std::function<void(SocketRelay &)> onPrelude;
    // The result of opening our channel; without it a refusal just closes the socket.
    std::function<void(SocketRelay &, bool ok, const std::string &why)> onOpen;

    Bytes &prelude() { return prelude_; }
    // The prelude is complete: the socket is not read again until the channel opens.
    void endPrelude() { preludeOpen_ = false; }
    // Bytes of our own for the socket (SOCKS replies), ahead of any channel data.
    void sendLocal(ByteView bytes);
    // Closes the socket once everything for it is written (a refused SOCKS request).
    void finishAfterFlush();

    int fd() const { return fd_; }
    short events() const;
    void ready(short revents);
    // The socket is closed and no channel refers to this relay: it can be destroyed.
    bool done() const { return fd_ < 0 && channel_ == nullptr; }

private:
    void onOpenResult(Channel &ch, bool ok, const std::string &why) override;
    void onData(Channel &ch, ByteView data, uint32_t ext) override;
    void onEof(Channel &ch) override;
    void onClosed(Channel &ch) override;

    bool relaying() const { return channel_ && channel_->isOpen(); }
    void finishConnect();
    void readSocket();
    void writeSocket();
    void maybeClose();
    void closeSocket();
    // A socket failure: the channel goes and the relay ends without waiting for the peer.
    void abort();

    int fd_;
    bool connecting_;
    Channel *channel_ = nullptr;
    Bytes prelude_;
    Bytes out_; // for the socket
    size_t outPos_ = 0;
    size_t localBytes_ = 0; // bytes at the front of out_ that are ours, not the channel's
    bool readEof_ = false, channelEof_ = false, shutWrite_ = false, finishing_ = false;
    bool preludeOpen_ = true;
};

} // namespace ssh

namespace ssh {

// The relays of one owner on the poll loop; finished ones are destroyed after each dispatch.
class RelaySet {
public:
    SocketRelay &add(std::unique_ptr<SocketRelay> relay);
    void collect(std::vector<pollfd> &fds);
    void dispatch(std::span<const pollfd> fds);
    size_t size() const { return relays_.size(); }

private:
    std::vector<std::unique_ptr<SocketRelay>> relays_;
    size_t polled_ = 0; // relays_ entries collected in the last collect()
};

} // namespace ssh
