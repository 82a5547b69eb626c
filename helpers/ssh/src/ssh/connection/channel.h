/*
 * One SSH channel (RFC 4254 section 5): both flow-control windows, the peer's maximum packet,
 * queued output, and EOF and close in every order. The Connection (connection.h) owns channels
 * and routes the peer's channel messages here; a channel's owner hears of them through its
 * ChannelHandler (sessions, socket relays).
 */
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "ssh/base/bytes.h"
#include "ssh/base/error.h"

namespace ssh {

class Channel;
class Connection;

// What we let the peer send before we give window back, and the largest data field we accept.
inline constexpr uint32_t channelWindow = 2u << 20;
inline constexpr uint32_t channelMaxPacket = 32768;
// The one extended-data type defined (RFC 4254 section 5.2); the others are dropped unread.
inline constexpr uint32_t stderrData = 1;

// Channel-open failure reasons (RFC 4254 section 5.1).
enum class OpenFailure : uint32_t {
    prohibited = 1,
    connectFailed = 2,
    unknownType = 3,
    resourceShortage = 4
};

class ChannelHandler {
public:
    ChannelHandler() = default;
    // A copy serves no channel of its own.
    ChannelHandler(const ChannelHandler &) {}
    ChannelHandler &operator=(const ChannelHandler &) { return *this; }
    // A handler that goes before its channels detaches from them (Channel::detach), so neither
    // the channels nor their connection call it afterwards.
    virtual ~ChannelHandler();
    // Our open was confirmed (ok) or refused with the peer's reason and (sanitised) text.
    virtual void onOpenResult(Channel &, bool /*ok*/, const std::string & /*why*/) {}
    // Data from the peer: ext 0 is the normal stream, stderrData standard error. The handler
    // gives the window back with Channel::consumed() as it passes the bytes on.
    virtual void onData(Channel &ch, ByteView data, uint32_t ext) = 0;
    virtual void onEof(Channel &) {}
    // The peer's window grew: queued output moved on and more may be written.
    virtual void onWritable(Channel &) {}
    // A request from the peer; answer whether it is accepted. args hold its type-specific data
    // and must be read to their end.
    virtual bool onRequest(Channel &, std::string_view /*type*/, Reader & /*args*/) { return false; }
    // The peer's answer to our oldest outstanding want-reply request.
    virtual void onReply(Channel &, bool /*ok*/) {}
    // Both sides have closed, or the connection is going away; the channel is destroyed when
    // this returns.
    virtual void onClosed(Channel &) {}

private:
    friend class Channel;
    std::vector<Channel *> channels_; // the channels that call this handler
};

class Channel {
public:
    enum class State { opening, accepting, open, closed };

    Channel(Connection &conn, uint32_t id, ChannelHandler *handler) : conn_(conn), id_(id)
    {
        setHandler(handler);
    }
    ~Channel() { setHandler(nullptr); }
    Channel(const Channel &) = delete;
    Channel &operator=(const Channel &) = delete;

    uint32_t id() const { return id_; }
    State state() const { return state_; }
    bool isOpen() const { return state_ == State::open && !closeSent_; }
    bool eofReceived() const { return eofReceived_; }

    // Queues data for the peer; it leaves as the peer's window and packet size allow.
    void write(ByteView data);
    size_t queued() const { return queuedBytes_; }
    // What was written and will never leave: queued when the channel closed or its open was refused.
    size_t dropped() const { return droppedBytes_; }
    // EOF and close go after everything queued.
    void sendEof();
    void close();
    // A channel request (RFC 4254 section 6); with want_reply the handler hears onReply.
    void request(std::string_view type, bool want_reply, ByteView args = {});
    // The handler passed n received bytes on: the peer may send that much more.
    void consumed(size_t n);
    // The handler goes away: nothing more reaches it and the channel closes.
    void detach();

    // A channel the peer opened, held in Accepting until its handler confirms or refuses it.
    void confirm();
    void refuse(OpenFailure why, std::string_view text);

private:
    friend class Connection;

    // The peer's messages for this channel, routed by Connection; errors end the connection.
    Error onConfirmation(Reader &r);
    Error onOpenFailure(Reader &r);
    Error onWindowAdjust(Reader &r);
    Error onData(Reader &r, bool extended);
    Error onEof(Reader &r);
    Error onClose(Reader &r);
    Error onRequest(Reader &r);
    Error onReply(bool ok);

    void setHandler(ChannelHandler *handler);
    // The handler, no longer called by this channel: the connection's last call (onClosed).
    ChannelHandler *releaseHandler();

    // Sends what the window allows, then a pending EOF and close; true when something moved.
    bool flush();
    void sendClose();
    void dropQueue();
    bool finished() const { return closeSent_ && closeReceived_; }

    Connection &conn_;
    uint32_t id_;
    uint32_t peerId_ = 0;
    ChannelHandler *handler_ = nullptr;
    State state_ = State::opening;

    uint32_t recvWindow_ = channelWindow; // what the peer may still send
    uint32_t recvUnacked_ = 0; // consumed but not yet given back
    uint32_t sendWindow_ = 0;
    uint32_t sendMaxPacket_ = 0;

    std::deque<SecretBytes> queue_; // small writes coalesce into the last block
    size_t queueFront_ = 0; // bytes of queue_.front() already sent
    size_t queuedBytes_ = 0;
    size_t droppedBytes_ = 0;
    size_t pendingReplies_ = 0;

    bool eofWanted_ = false, eofSent_ = false, eofReceived_ = false;
    bool closeWanted_ = false, closeSent_ = false, closeReceived_ = false;
};

} // namespace ssh
