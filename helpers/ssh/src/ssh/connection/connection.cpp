/*
 * Routing of connection-protocol packets to channels, channel opening, and global requests (see
 * connection.h). A peer's fault here or in a channel ends the connection with one sentence.
 */
#include "ssh/connection/connection.h"

#include <utility>

#include "ssh/base/bytes.h"
#include "ssh/base/sanitise.h"
#include "ssh/wire/messages.h"

namespace ssh {
namespace {
constexpr size_t maxRequestName = 256;
} // namespace

Connection::Connection(PacketLink &link)
    : link_(link), runs_(steadyNow), unknownTypeRun_(runs_.add([this](size_t count) {
          log("Refused " + std::to_string(count) +
              " channels in all of unsupported types opened by the server");
      })),
      hostKeysRun_(runs_.add([this](size_t count) {
          log("The server offered its host keys " + std::to_string(count) + " times in all (not used)");
      }))
{
}

Connection::~Connection()
{
    // Owners that outlive the connection must not keep pointers to its channels.
    auto channels = std::move(channels_);
    for (auto &[id, ch] : channels)
        if (ChannelHandler *handler = ch->releaseHandler())
            handler->onClosed(*ch);
}

void Connection::setLog(std::function<void(std::string)> log, std::function<bool()> held)
{
    runs_.finish();
    log_ = std::move(log);
    logHeld_ = std::move(held);
}

void Connection::send(SecretBytes payload)
{
    if (failed_)
        return;
    // A refused packet would be lost, and a lost window adjustment or close stalls its channel
    // for good: the connection ends instead (unless it has already ended below).
    Error e = link_.send(std::move(payload));
    if (e != Error::none && e != Error::connectionLost)
        fail("Cannot send a connection-protocol message: " + std::string(errorName(e)));
}

void Connection::fail(std::string text)
{
    if (failed_)
        return;
    failed_ = true;
    log(text);
    link_.fail(text);
}

void Connection::handle(ByteView payload)
{
    if (failed_ || payload.empty())
        return;
    Reader r(payload);
    uint8_t type = 0;
    r.u8(type);
    if (Error e = dispatch(type, r); e != Error::none) {
        std::string why =
            detail_.empty() ? "Malformed connection-protocol message" : std::exchange(detail_, {});
        return fail(why + " (message type " + std::to_string(type) + ")");
    }
}

Error Connection::dispatch(uint8_t type, Reader &r)
{
    switch (type) {
    case msg::globalRequest: return onGlobalRequest(r);
    case msg::requestSuccess: return onGlobalReply(true, r);
    case msg::requestFailure: return onGlobalReply(false, r);
    case msg::channelOpen: return onChannelOpen(r);
    default: break;
    }
    if (type < msg::channelOpenConfirmation || type > msg::channelFailure) {
        detail_ = "Unexpected connection-protocol message";
        return Error::protocol;
    }
    uint32_t id = 0;
    if (!r.u32(id))
        return Error::protocol;
    auto it = channels_.find(id);
    if (it == channels_.end()) {
        detail_ = "Message for an unknown channel";
        return Error::protocol;
    }
    Channel &ch = *it->second;
    Error e = Error::protocol;
    switch (type) {
    case msg::channelOpenConfirmation: e = ch.onConfirmation(r); break;
    case msg::channelOpenFailure: e = ch.onOpenFailure(r); break;
    case msg::channelWindowAdjust: e = ch.onWindowAdjust(r); break;
    case msg::channelData: e = ch.onData(r, false); break;
    case msg::channelExtendedData: e = ch.onData(r, true); break;
    case msg::channelEof: e = ch.onEof(r); break;
    case msg::channelClose: e = ch.onClose(r); break;
    case msg::channelRequest: e = ch.onRequest(r); break;
    case msg::channelSuccess: e = ch.onReply(true); break;
    case msg::channelFailure: e = ch.onReply(false); break;
    }
    if (e != Error::none) {
        detail_ = "Channel " + std::to_string(id) + ": the server broke the channel protocol";
        return e;
    }
    if (ch.finished())
        reap(id);
    return Error::none;
}

void Connection::reap(uint32_t id)
{
    auto it = channels_.find(id);
    if (it == channels_.end())
        return;
    std::unique_ptr<Channel> ch = std::move(it->second);
    channels_.erase(it);
    if (ChannelHandler *handler = ch->releaseHandler())
        handler->onClosed(*ch);
}

void Connection::pump()
{
    if (failed_)
        return;
    std::vector<uint32_t> done;
    for (auto &[id, ch] : channels_) {
        if (ch->queued() && ch->flush() && ch->handler_)
            ch->handler_->onWritable(*ch);
        if (ch->finished())
            done.push_back(id);
    }
    for (uint32_t id : done)
        reap(id);
}

Channel *Connection::openChannel(std::string_view type, ByteView fields, ChannelHandler *handler)
{
    if (failed_ || channels_.size() >= maxChannels)
        return nullptr;
    while (channels_.count(nextId_))
        nextId_++;
    uint32_t id = nextId_++;
    auto &ch = channels_[id] = std::make_unique<Channel>(*this, id, handler);
    SecretBytes m;
    SecretWriter w(m);
    w.u8(msg::channelOpen);
    w.string(type);
    w.u32(id);
    w.u32(channelWindow);
    w.u32(channelMaxPacket);
    w.raw(fields);
    send(std::move(m));
    return ch.get();
}

Error Connection::refuseOpen(uint32_t peer_id, OpenFailure why, std::string_view text)
{
    SecretBytes m;
    SecretWriter w(m);
    w.u8(msg::channelOpenFailure);
    w.u32(peer_id);
    w.u32(static_cast<uint32_t>(why));
    w.string(text);
    w.string("");
    send(std::move(m));
    return Error::none;
}

Error Connection::onChannelOpen(Reader &r)
{
    std::string_view type;
    uint32_t peer_id = 0, window = 0, max_packet = 0;
    ByteView rest;
    if (!r.text(type, maxRequestName) || !r.u32(peer_id) || !r.u32(window) || !r.u32(max_packet) ||
        !r.raw(r.remaining(), rest))
        return Error::protocol;
    auto acceptor = acceptors_.find(type);
    if (acceptor == acceptors_.end()) {
        if (runs_.meet(unknownTypeRun_))
            log("Refused a channel of type \"" + sanitisePeerText(type, 64) + "\" opened by the server");
        return refuseOpen(peer_id, OpenFailure::unknownType, "Unsupported channel type");
    }
    if (max_packet == 0)
        return refuseOpen(peer_id, OpenFailure::connectFailed, "Zero maximum packet size");
    if (channels_.size() >= maxChannels)
        return refuseOpen(peer_id, OpenFailure::resourceShortage, "Too many channels");
    while (channels_.count(nextId_))
        nextId_++;
    uint32_t id = nextId_++;
    auto owned = std::make_unique<Channel>(*this, id, nullptr);
    Channel &ch = *owned;
    ch.state_ = Channel::State::accepting;
    ch.peerId_ = peer_id;
    ch.sendWindow_ = window;
    ch.sendMaxPacket_ = max_packet;
    channels_[id] = std::move(owned);
    Reader args(rest);
    OpenFailure why = OpenFailure::connectFailed;
    ChannelHandler *handler = acceptor->second(ch, args, why);
    if (!handler) {
        ch.refuse(why, why == OpenFailure::prohibited ? "Administratively prohibited" : "Open failed");
        reap(id);
        return Error::none;
    }
    ch.setHandler(handler);
    if (ch.finished())
        reap(id);
    return Error::none;
}

void Connection::globalRequest(std::string_view name, ByteView args, GlobalReply on_reply)
{
    SecretBytes m;
    SecretWriter w(m);
    w.u8(msg::globalRequest);
    w.string(name);
    w.boolean(on_reply != nullptr);
    w.raw(args);
    send(std::move(m));
    if (on_reply)
        globalReplies_.push_back(std::move(on_reply));
}

Error Connection::onGlobalRequest(Reader &r)
{
    std::string_view name;
    bool want_reply = false;
    if (!r.text(name, maxRequestName) || !r.boolean(want_reply))
        return Error::protocol;
    if (name == "hostkeys-00@openssh.com") {
        size_t keys = 0;
        for (ByteView blob; r.remaining() && r.string(blob);)
            keys++;
        if (!r.done())
            return Error::protocol;
        if (runs_.meet(hostKeysRun_))
            log("Server offered " + std::to_string(keys) + (keys == 1 ? " host key" : " host keys") +
                " (not used)");
    }
    // Nothing the server may ask of a client is granted; keepalives expect exactly this failure.
    if (want_reply) {
        SecretBytes m;
        SecretWriter(m).u8(msg::requestFailure);
        send(std::move(m));
    }
    return Error::none;
}

Error Connection::onGlobalReply(bool ok, Reader &r)
{
    if (globalReplies_.empty()) {
        detail_ = "Unexpected reply to a global request";
        return Error::protocol;
    }
    GlobalReply reply = std::move(globalReplies_.front());
    globalReplies_.pop_front();
    ByteView rest;
    r.raw(r.remaining(), rest);
    Reader data(rest);
    if (reply)
        reply(ok, data);
    return Error::none;
}

} // namespace ssh
