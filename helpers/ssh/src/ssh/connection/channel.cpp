/*
 * Channel windows, queued output and the end of a channel (see channel.h). Every message from
 * the peer is checked here against the channel's state and windows; a fault is returned to the
 * Connection, which ends the connection.
 */
#include "ssh/connection/channel.h"

#include <algorithm>

#include "ssh/base/bytes.h"
#include "ssh/base/sanitise.h"
#include "ssh/connection/connection.h"
#include "ssh/wire/messages.h"

namespace ssh {
namespace {

constexpr size_t coalesce = 32 * 1024;
constexpr size_t maxRequestType = 256;
constexpr size_t maxPeerText = 1024;

SecretBytes channelMessage(uint8_t type, uint32_t peer_id)
{
    SecretBytes m;
    SecretWriter w(m);
    w.u8(type);
    w.u32(peer_id);
    return m;
}

} // namespace

ChannelHandler::~ChannelHandler()
{
    while (!channels_.empty())
        channels_.back()->detach();
}

void Channel::setHandler(ChannelHandler *handler)
{
    if (handler_)
        std::erase(handler_->channels_, this);
    handler_ = handler;
    if (handler_)
        handler_->channels_.push_back(this);
}

ChannelHandler *Channel::releaseHandler()
{
    ChannelHandler *handler = handler_;
    setHandler(nullptr);
    return handler;
}

void Channel::write(ByteView data)
{
    if (data.empty() || state_ == State::closed || eofWanted_ || closeWanted_)
        return;
    if (!queue_.empty() && queue_.back().size() + data.size() <= coalesce)
        queue_.back().append(data);
    else
        queue_.emplace_back(data);
    queuedBytes_ += data.size();
    flush();
}

void Channel::sendEof()
{
    if (state_ == State::closed || eofWanted_)
        return;
    eofWanted_ = true;
    flush();
}

void Channel::close()
{
    if (state_ == State::closed || closeWanted_)
        return;
    closeWanted_ = true;
    if (state_ == State::accepting)
        return refuse(OpenFailure::connectFailed, "Closed");
    flush();
}

void Channel::detach()
{
    setHandler(nullptr);
    close();
}

void Channel::request(std::string_view type, bool want_reply, ByteView args)
{
    if (state_ != State::open || closeSent_)
        return;
    SecretBytes m = channelMessage(msg::channelRequest, peerId_);
    SecretWriter w(m);
    w.string(type);
    w.boolean(want_reply);
    w.raw(args);
    conn_.send(std::move(m));
    if (want_reply)
        pendingReplies_++;
}

void Channel::consumed(size_t n)
{
    // Never give back more than the peer could have used.
    n = std::min<size_t>(n, channelWindow - recvWindow_ - recvUnacked_);
    recvUnacked_ += static_cast<uint32_t>(n);
    if (recvUnacked_ < channelWindow / 2 || state_ != State::open || closeSent_ || closeReceived_)
        return;
    SecretBytes m = channelMessage(msg::channelWindowAdjust, peerId_);
    SecretWriter(m).u32(recvUnacked_);
    conn_.send(std::move(m));
    recvWindow_ += recvUnacked_;
    recvUnacked_ = 0;
}

void Channel::confirm()
{
    if (state_ != State::accepting)
        return;
    SecretBytes m = channelMessage(msg::channelOpenConfirmation, peerId_);
    SecretWriter w(m);
    w.u32(id_);
    w.u32(channelWindow);
    w.u32(channelMaxPacket);
    conn_.send(std::move(m));
    state_ = State::open;
    flush();
}

void Channel::refuse(OpenFailure why, std::string_view text)
{
    if (state_ != State::accepting)
        return;
    SecretBytes m = channelMessage(msg::channelOpenFailure, peerId_);
    SecretWriter w(m);
    w.u32(static_cast<uint32_t>(why));
    w.string(text);
    w.string("");
    conn_.send(std::move(m));
    state_ = State::closed;
    closeSent_ = closeReceived_ = true;
}

bool Channel::flush()
{
    if (state_ != State::open || closeSent_)
        return false;
    bool moved = false;
    while (!queue_.empty() && sendWindow_ > 0 && conn_.room()) {
        // A packet takes from as many queued blocks as fill it, so a run of writes just over the
        // packet size does not go out as a full packet and a tiny one each.
        const size_t n = std::min<size_t>({queuedBytes_, sendWindow_, sendMaxPacket_});
        SecretBytes m = channelMessage(msg::channelData, peerId_);
        SecretWriter(m).u32(static_cast<uint32_t>(n));
        for (size_t left = n; left > 0;) {
            const SecretBytes &front = queue_.front();
            const size_t take = std::min(left, front.size() - queueFront_);
            m.append(front.view().subspan(queueFront_, take));
            queueFront_ += take;
            left -= take;
            if (queueFront_ == front.size()) {
                queue_.pop_front();
                queueFront_ = 0;
            }
        }
        conn_.send(std::move(m));
        sendWindow_ -= static_cast<uint32_t>(n);
        queuedBytes_ -= n;
        moved = true;
    }
    if (!queue_.empty())
        return moved;
    if (eofWanted_ && !eofSent_) {
        conn_.send(channelMessage(msg::channelEof, peerId_));
        eofSent_ = true;
    }
    if (closeWanted_)
        sendClose();
    return moved;
}

void Channel::sendClose()
{
    if (closeSent_)
        return;
    conn_.send(channelMessage(msg::channelClose, peerId_));
    closeSent_ = true;
    dropQueue();
}

void Channel::dropQueue()
{
    droppedBytes_ += queuedBytes_;
    queue_.clear();
    queueFront_ = queuedBytes_ = 0;
}

Error Channel::onConfirmation(Reader &r)
{
    uint32_t window = 0;
    if (state_ != State::opening || !r.u32(peerId_) || !r.u32(window) || !r.u32(sendMaxPacket_) ||
        sendMaxPacket_ == 0)
        return Error::protocol;
    // Type-specific fields after these are not used by any type we open.
    sendWindow_ = window;
    state_ = State::open;
    if (handler_)
        handler_->onOpenResult(*this, true, "");
    flush();
    return Error::none;
}

Error Channel::onOpenFailure(Reader &r)
{
    uint32_t reason = 0;
    std::string_view text, lang;
    if (state_ != State::opening || !r.u32(reason) || !r.text(text) || !r.text(lang) || !r.done())
        return Error::protocol;
    state_ = State::closed;
    closeSent_ = closeReceived_ = true;
    dropQueue(); // what was written while it opened
    std::string why = sanitisePeerText(text, maxPeerText);
    if (why.empty())
        why = "reason " + std::to_string(reason);
    if (handler_)
        handler_->onOpenResult(*this, false, why);
    return Error::none;
}

Error Channel::onWindowAdjust(Reader &r)
{
    uint32_t add = 0;
    if (state_ != State::open || !r.u32(add) || !r.done())
        return Error::protocol;
    // A window beyond 2^32-1 bytes is the peer's fault, not something to wrap around.
    if (uint64_t{sendWindow_} + add > UINT32_MAX)
        return Error::protocol;
    sendWindow_ += add;
    flush();
    if (handler_ && !closeSent_)
        handler_->onWritable(*this);
    return Error::none;
}

Error Channel::onData(Reader &r, bool extended)
{
    uint32_t ext = 0;
    ByteView data;
    if (state_ != State::open || eofReceived_ || (extended && !r.u32(ext)) ||
        !r.string(data, channelMaxPacket) || !r.done() || data.size() > recvWindow_)
        return Error::protocol;
    recvWindow_ -= static_cast<uint32_t>(data.size());
    if (data.empty())
        return Error::none;
    // Extended data of another type than standard error has no defined meaning: dropped, and its
    // window given back, like data nobody is there to read.
    const bool defined = !extended || ext == stderrData;
    if (handler_ && !closeSent_ && defined)
        handler_->onData(*this, data, ext);
    else
        consumed(data.size());
    return Error::none;
}

Error Channel::onEof(Reader &r)
{
    if (state_ != State::open || !r.done())
        return Error::protocol;
    if (eofReceived_)
        return Error::none;
    eofReceived_ = true;
    if (handler_ && !closeSent_)
        handler_->onEof(*this);
    return Error::none;
}

Error Channel::onClose(Reader &r)
{
    if (state_ != State::open || closeReceived_ || !r.done())
        return Error::protocol;
    closeReceived_ = true;
    sendClose(); // anything still queued can no longer be delivered
    return Error::none;
}

Error Channel::onRequest(Reader &r)
{
    std::string_view type;
    bool want_reply = false;
    ByteView rest;
    if (state_ != State::open || !r.text(type, maxRequestType) || !r.boolean(want_reply) ||
        !r.raw(r.remaining(), rest))
        return Error::protocol;
    Reader args(rest);
    bool ok = handler_ && !closeSent_ && handler_->onRequest(*this, type, args) && args.done();
    if (want_reply && !closeSent_)
        conn_.send(channelMessage(ok ? msg::channelSuccess : msg::channelFailure, peerId_));
    return Error::none;
}

Error Channel::onReply(bool ok)
{
    if (state_ != State::open || pendingReplies_ == 0)
        return Error::protocol;
    pendingReplies_--;
    if (handler_ && !closeSent_)
        handler_->onReply(*this, ok);
    return Error::none;
}

} // namespace ssh
