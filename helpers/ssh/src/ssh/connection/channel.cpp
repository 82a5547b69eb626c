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

constexpr size_t kCoalesce = 32 * 1024;
constexpr size_t kMaxRequestType = 256;
constexpr size_t kMaxPeerText = 1024;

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
    if (data.empty() || state_ == State::Closed || eof_wanted_ || close_wanted_)
        return;
    if (!queue_.empty() && queue_.back().size() + data.size() <= kCoalesce)
        queue_.back().append(data);
    else
        queue_.emplace_back(data);
    queued_bytes_ += data.size();
    flush();
}

void Channel::sendEof()
{
    if (state_ == State::Closed || eof_wanted_)
        return;
    eof_wanted_ = true;
    flush();
}

void Channel::close()
{
    if (state_ == State::Closed || close_wanted_)
        return;
    close_wanted_ = true;
    if (state_ == State::Accepting)
        return refuse(OpenFailure::ConnectFailed, "Closed");
    flush();
}

void Channel::detach()
{
    setHandler(nullptr);
    close();
}

void Channel::request(std::string_view type, bool want_reply, ByteView args)
{
    if (state_ != State::Open || close_sent_)
        return;
    SecretBytes m = channelMessage(msg::kChannelRequest, peer_id_);
    SecretWriter w(m);
    w.string(type);
    w.boolean(want_reply);
    w.raw(args);
    conn_.send(std::move(m));
    if (want_reply)
        pending_replies_++;
}

void Channel::consumed(size_t n)
{
    // Never give back more than the peer could have used.
    n = std::min<size_t>(n, kChannelWindow - recv_window_ - recv_unacked_);
    recv_unacked_ += static_cast<uint32_t>(n);
    if (recv_unacked_ < kChannelWindow / 2 || state_ != State::Open || close_sent_ || close_received_)
        return;
    SecretBytes m = channelMessage(msg::kChannelWindowAdjust, peer_id_);
    SecretWriter(m).u32(recv_unacked_);
    conn_.send(std::move(m));
    recv_window_ += recv_unacked_;
    recv_unacked_ = 0;
}

void Channel::confirm()
{
    if (state_ != State::Accepting)
        return;
    SecretBytes m = channelMessage(msg::kChannelOpenConfirmation, peer_id_);
    SecretWriter w(m);
    w.u32(id_);
    w.u32(kChannelWindow);
    w.u32(kChannelMaxPacket);
    conn_.send(std::move(m));
    state_ = State::Open;
    flush();
}

void Channel::refuse(OpenFailure why, std::string_view text)
{
    if (state_ != State::Accepting)
        return;
    SecretBytes m = channelMessage(msg::kChannelOpenFailure, peer_id_);
    SecretWriter w(m);
    w.u32(static_cast<uint32_t>(why));
    w.string(text);
    w.string("");
    conn_.send(std::move(m));
    state_ = State::Closed;
    close_sent_ = close_received_ = true;
}

bool Channel::flush()
{
    if (state_ != State::Open || close_sent_)
        return false;
    bool moved = false;
    while (!queue_.empty() && send_window_ > 0 && conn_.room()) {
        const SecretBytes &front = queue_.front();
        size_t n = std::min<size_t>({front.size() - queue_front_, send_window_, send_max_packet_});
        SecretBytes m = channelMessage(msg::kChannelData, peer_id_);
        SecretWriter(m).string(front.view().subspan(queue_front_, n));
        conn_.send(std::move(m));
        send_window_ -= static_cast<uint32_t>(n);
        queue_front_ += n;
        queued_bytes_ -= n;
        moved = true;
        if (queue_front_ == front.size()) {
            queue_.pop_front();
            queue_front_ = 0;
        }
    }
    if (!queue_.empty())
        return moved;
    if (eof_wanted_ && !eof_sent_) {
        conn_.send(channelMessage(msg::kChannelEof, peer_id_));
        eof_sent_ = true;
    }
    if (close_wanted_)
        sendClose();
    return moved;
}

void Channel::sendClose()
{
    if (close_sent_)
        return;
    conn_.send(channelMessage(msg::kChannelClose, peer_id_));
    close_sent_ = true;
    queue_.clear();
    queue_front_ = queued_bytes_ = 0;
}

Error Channel::onConfirmation(Reader &r)
{
    uint32_t window = 0;
    if (state_ != State::Opening || !r.u32(peer_id_) || !r.u32(window) || !r.u32(send_max_packet_) ||
        send_max_packet_ == 0)
        return Error::Protocol;
    // Type-specific fields after these are not used by any type we open.
    send_window_ = window;
    state_ = State::Open;
    if (handler_)
        handler_->onOpenResult(*this, true, "");
    flush();
    return Error::None;
}

Error Channel::onOpenFailure(Reader &r)
{
    uint32_t reason = 0;
    std::string_view text, lang;
    if (state_ != State::Opening || !r.u32(reason) || !r.text(text) || !r.text(lang) || !r.done())
        return Error::Protocol;
    state_ = State::Closed;
    close_sent_ = close_received_ = true;
    std::string why = sanitisePeerText(text, kMaxPeerText);
    if (why.empty())
        why = "reason " + std::to_string(reason);
    if (handler_)
        handler_->onOpenResult(*this, false, why);
    return Error::None;
}

Error Channel::onWindowAdjust(Reader &r)
{
    uint32_t add = 0;
    if (state_ != State::Open || !r.u32(add) || !r.done())
        return Error::Protocol;
    // A window beyond 2^32-1 bytes is the peer's fault, not something to wrap around.
    if (uint64_t{send_window_} + add > UINT32_MAX)
        return Error::Protocol;
    send_window_ += add;
    flush();
    if (handler_ && !close_sent_)
        handler_->onWritable(*this);
    return Error::None;
}

Error Channel::onData(Reader &r, bool extended)
{
    uint32_t ext = 0;
    ByteView data;
    if (state_ != State::Open || eof_received_ || (extended && !r.u32(ext)) ||
        !r.string(data, kChannelMaxPacket) || !r.done() || data.size() > recv_window_)
        return Error::Protocol;
    recv_window_ -= static_cast<uint32_t>(data.size());
    if (data.empty())
        return Error::None;
    if (handler_ && !close_sent_)
        handler_->onData(*this, data, ext);
    else
        consumed(data.size());
    return Error::None;
}

Error Channel::onEof(Reader &r)
{
    if (state_ != State::Open || !r.done())
        return Error::Protocol;
    if (eof_received_)
        return Error::None;
    eof_received_ = true;
    if (handler_ && !close_sent_)
        handler_->onEof(*this);
    return Error::None;
}

Error Channel::onClose(Reader &r)
{
    if (state_ != State::Open || close_received_ || !r.done())
        return Error::Protocol;
    close_received_ = true;
    sendClose(); // anything still queued can no longer be delivered
    return Error::None;
}

Error Channel::onRequest(Reader &r)
{
    std::string_view type;
    bool want_reply = false;
    ByteView rest;
    if (state_ != State::Open || !r.text(type, kMaxRequestType) || !r.boolean(want_reply) ||
        !r.raw(r.remaining(), rest))
        return Error::Protocol;
    Reader args(rest);
    bool ok = handler_ && !close_sent_ && handler_->onRequest(*this, type, args) && args.done();
    if (want_reply && !close_sent_)
        conn_.send(channelMessage(ok ? msg::kChannelSuccess : msg::kChannelFailure, peer_id_));
    return Error::None;
}

Error Channel::onReply(bool ok)
{
    if (state_ != State::Open || pending_replies_ == 0)
        return Error::Protocol;
    pending_replies_--;
    if (handler_ && !close_sent_)
        handler_->onReply(*this, ok);
    return Error::None;
}

} // namespace ssh
