/*
 * Framing, id matching and the requests of the SFTP client (see sftp_client.h).
 */
#include "ssh/sftp/sftp_client.h"

#include <algorithm>

#include "ssh/base/bytes.h"

namespace ssh::sftp {
namespace {

// The output buffer gives up its sent front once it is this large.
constexpr size_t kCompactAt = 1u << 20;

Status statusOf(const Reply &r) { return r.type == msg::kStatus ? r.status : Status{}; }

// A limit the server states, as a chunk size we use: our default when it states none, never
// above our cap nor above what its packets can carry.
uint32_t chunkFrom(uint64_t stated, uint64_t max_packet)
{
    if (stated == 0)
        return kDefaultChunk;
    uint64_t chunk = std::min<uint64_t>(stated, kMaxChunk);
    if (max_packet > kMaxHeader)
        chunk = std::min<uint64_t>(chunk, max_packet - kMaxHeader);
    return static_cast<uint32_t>(chunk);
}

bool hasNul(std::string_view s) { return s.find('\0') != std::string_view::npos; }

std::function<void(Writer &)> pathField(std::string_view path)
{
    return [path](Writer &w) { w.string(path); };
}
std::function<void(Writer &)> handleField(const Handle &h)
{
    return [&h](Writer &w) { w.string(h); };
}

} // namespace

SftpClient::SftpClient(Callbacks callbacks) : cb_(std::move(callbacks)) {}

void SftpClient::start()
{
    if (started_ || ended_)
        return;
    started_ = true;
    Bytes body;
    Writer w(body);
    w.u8(msg::kInit);
    w.u32(kVersion);
    Writer(output_).string(body);
}

void SftpClient::consumeOutput(size_t n)
{
    output_sent_ += std::min(n, output_.size() - output_sent_);
    if (output_sent_ == output_.size()) {
        output_.clear();
        output_sent_ = 0;
    } else if (output_sent_ >= kCompactAt) {
        output_.erase(output_.begin(), output_.begin() + static_cast<std::ptrdiff_t>(output_sent_));
        output_sent_ = 0;
    }
}

void SftpClient::receive(ByteView data)
{
    if (ended_)
        return;
    if (!started_)
        return end(SftpError::Malformed, "data before INIT");
    input_.insert(input_.end(), data.begin(), data.end());
    while (!ended_) {
        Reader r(ByteView(input_).subspan(input_read_));
        uint32_t length;
        ByteView message;
        if (!r.u32(length))
            break;
        if (length > kMaxMessage)
            return end(SftpError::MessageTooLarge, "length " + std::to_string(length));
        if (length == 0)
            return end(SftpError::Malformed, "empty message");
        if (!r.raw(length, message))
            break;
        input_read_ += 4 + length;
        onMessage(message);
    }
    if (ended_) {
        input_.clear();
        input_read_ = 0;
        return;
    }
    input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(input_read_));
    input_read_ = 0;
}

void SftpClient::receiveEof() { end(SftpError::ConnectionLost, "the server closed the stream"); }

void SftpClient::end(SftpError why, std::string_view detail)
{
    if (ended_)
        return;
    ended_ = true;
    ready_ = false;
    error_ = why;
    end_line_ = "SFTP session ended: " + std::string(errorName(why));
    if (!detail.empty())
        end_line_ += " (" + std::string(detail) + ")";
    output_.clear();
    output_sent_ = 0;
    Reply lost;
    lost.type = msg::kStatus;
    lost.status = {StatusCode::ConnectionLost, end_line_};
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto &[id, p] : pending)
        p.done(lost);
    if (cb_.ended)
        cb_.ended(why, end_line_);
}

void SftpClient::onMessage(ByteView message)
{
    if (version_seen_)
        return onReply(message);
    SftpError e = parseVersion(message, version_);
    if (e != SftpError::None)
        return end(e, "in the VERSION message");
    version_seen_ = true;
    if (version_.limits)
        requestLimits();
    else
        becomeReady();
}

void SftpClient::onReply(ByteView message)
{
    Reply reply;
    SftpError e = parseReply(message, reply);
    auto what = [&] { return "message type " + std::to_string(reply.type); };
    if (e != SftpError::None)
        return end(e, what());
    auto it = pending_.find(reply.id);
    if (it == pending_.end())
        return end(SftpError::UnknownId, what() + ", id " + std::to_string(reply.id));
    const Pending &p = it->second;
    bool is_status = reply.type == msg::kStatus;
    bool fits = false;
    switch (p.expect) {
    case Expect::Status: fits = is_status; break;
    case Expect::Handle: fits = reply.type == msg::kHandle; break;
    case Expect::Data: fits = reply.type == msg::kData; break;
    case Expect::Names: fits = reply.type == msg::kName; break;
    case Expect::OneName: fits = reply.type == msg::kName && reply.names.size() == 1; break;
    case Expect::Attrs: fits = reply.type == msg::kAttrs; break;
    case Expect::Limits: fits = reply.type == msg::kExtendedReply; break;
    }
    // A request that expects something else hears STATUS only as a failure.
    if (!fits && !(is_status && !reply.status.ok()))
        return end(SftpError::WrongReply, what());
    if (reply.type == msg::kData && reply.data.size() > p.max_data)
        return end(SftpError::DataTooLong,
                   std::to_string(reply.data.size()) + " bytes for " + std::to_string(p.max_data));
    auto done = std::move(it->second.done);
    pending_.erase(it);
    done(reply);
}

void SftpClient::requestLimits()
{
    Bytes body;
    uint32_t id;
    begin(msg::kExtended, body, id).string(extension::kLimits);
    send(body, id, {Expect::Limits, 0, [this](Reply &r) { onLimits(r); }});
}

void SftpClient::onLimits(const Reply &reply)
{
    if (ended_)
        return;
    if (reply.type == msg::kExtendedReply) {
        Reader r(reply.extended);
        uint64_t max_packet, max_read, max_write, max_handles;
        if (!r.u64(max_packet) || !r.u64(max_read) || !r.u64(max_write) || !r.u64(max_handles) || !r.done())
            return end(SftpError::Malformed, "in the limits reply");
        read_size_ = chunkFrom(max_read, max_packet);
        write_size_ = chunkFrom(max_write, max_packet);
    }
    becomeReady();
}

void SftpClient::becomeReady()
{
    ready_ = true;
    if (cb_.ready)
        cb_.ready();
}

Writer SftpClient::begin(uint8_t type, Bytes &body, uint32_t &id)
{
    while (pending_.count(next_id_))
        next_id_++; // only after the ids came round
    id = next_id_++;
    Writer w(body);
    w.u8(type);
    w.u32(id);
    return w;
}

void SftpClient::send(const Bytes &body, uint32_t id, Pending pending)
{
    Writer(output_).string(body);
    pending_.emplace(id, std::move(pending));
}

bool SftpClient::request(uint8_t type, Expect expect, const std::function<void(Writer &)> &fields,
                         std::function<void(Reply &)> done, uint32_t max_data)
{
    if (!canSend())
        return false;
    Bytes body;
    uint32_t id;
    Writer w = begin(type, body, id);
    fields(w);
    send(body, id, {expect, max_data, std::move(done)});
    return true;
}

namespace {

std::function<void(Reply &)> statusReply(StatusDone done)
{
    return [done = std::move(done)](Reply &r) { done(r.status); };
}
std::function<void(Reply &)> handleReply(HandleDone done)
{
    return [done = std::move(done)](Reply &r) { done(statusOf(r), r.handle); };
}
std::function<void(Reply &)> attrsReply(AttrsDone done)
{
    return [done = std::move(done)](Reply &r) { done(statusOf(r), r.attrs); };
}
std::function<void(Reply &)> namesReply(NamesDone done)
{
    return [done = std::move(done)](Reply &r) { done(statusOf(r), r.names); };
}

} // namespace

// Paths go out as given; one with a NUL inside would name another file on the server, so it is
// refused here.
bool SftpClient::open(std::string_view path, uint32_t flags, const Attrs &attrs, HandleDone done)
{
    return !hasNul(path) && request(
                                msg::kOpen, Expect::Handle,
                                [&](Writer &w) {
                                    w.string(path);
                                    w.u32(flags);
                                    writeAttrs(w, attrs);
                                },
                                handleReply(std::move(done)));
}

bool SftpClient::closeHandle(const Handle &h, StatusDone done)
{
    return request(msg::kClose, Expect::Status, handleField(h), statusReply(std::move(done)));
}

bool SftpClient::read(const Handle &h, uint64_t offset, uint32_t length, DataDone done)
{
    length = std::min(length, read_size_);
    return request(
        msg::kRead, Expect::Data,
        [&](Writer &w) {
            w.string(h);
            w.u64(offset);
            w.u32(length);
        },
        [done = std::move(done)](Reply &r) { done(statusOf(r), r.data); }, length);
}

bool SftpClient::write(const Handle &h, uint64_t offset, ByteView data, StatusDone done)
{
    return data.size() <= write_size_ && request(
                                             msg::kWrite, Expect::Status,
                                             [&](Writer &w) {
                                                 w.string(h);
                                                 w.u64(offset);
                                                 w.string(data);
                                             },
                                             statusReply(std::move(done)));
}

bool SftpClient::stat(std::string_view path, AttrsDone done)
{
    return !hasNul(path) && request(msg::kStat, Expect::Attrs, pathField(path), attrsReply(std::move(done)));
}

bool SftpClient::lstat(std::string_view path, AttrsDone done)
{
    return !hasNul(path) && request(msg::kLstat, Expect::Attrs, pathField(path), attrsReply(std::move(done)));
}

bool SftpClient::fstat(const Handle &h, AttrsDone done)
{
    return request(msg::kFstat, Expect::Attrs, handleField(h), attrsReply(std::move(done)));
}

bool SftpClient::setstat(std::string_view path, const Attrs &attrs, StatusDone done)
{
    return !hasNul(path) && request(
                                msg::kSetstat, Expect::Status,
                                [&](Writer &w) {
                                    w.string(path);
                                    writeAttrs(w, attrs);
                                },
                                statusReply(std::move(done)));
}

bool SftpClient::fsetstat(const Handle &h, const Attrs &attrs, StatusDone done)
{
    return request(
        msg::kFsetstat, Expect::Status,
        [&](Writer &w) {
            w.string(h);
            writeAttrs(w, attrs);
        },
        statusReply(std::move(done)));
}

bool SftpClient::opendir(std::string_view path, HandleDone done)
{
    return !hasNul(path) &&
           request(msg::kOpendir, Expect::Handle, pathField(path), handleReply(std::move(done)));
}

bool SftpClient::readdir(const Handle &h, NamesDone done)
{
    return request(msg::kReaddir, Expect::Names, handleField(h), namesReply(std::move(done)));
}

bool SftpClient::remove(std::string_view path, StatusDone done)
{
    return !hasNul(path) &&
           request(msg::kRemove, Expect::Status, pathField(path), statusReply(std::move(done)));
}

bool SftpClient::mkdir(std::string_view path, const Attrs &attrs, StatusDone done)
{
    return !hasNul(path) && request(
                                msg::kMkdir, Expect::Status,
                                [&](Writer &w) {
                                    w.string(path);
                                    writeAttrs(w, attrs);
                                },
                                statusReply(std::move(done)));
}

bool SftpClient::rmdir(std::string_view path, StatusDone done)
{
    return !hasNul(path) &&
           request(msg::kRmdir, Expect::Status, pathField(path), statusReply(std::move(done)));
}

bool SftpClient::realpath(std::string_view path, NamesDone done)
{
    return !hasNul(path) &&
           request(msg::kRealpath, Expect::OneName, pathField(path), namesReply(std::move(done)));
}

bool SftpClient::rename(std::string_view from, std::string_view to, StatusDone done)
{
    if (hasNul(from) || hasNul(to))
        return false;
    bool posix = version_.posix_rename;
    return request(
        posix ? msg::kExtended : msg::kRename, Expect::Status,
        [&](Writer &w) {
            if (posix)
                w.string(extension::kPosixRename);
            w.string(from);
            w.string(to);
        },
        statusReply(std::move(done)));
}

bool SftpClient::fsync(const Handle &h, StatusDone done)
{
    return version_.fsync && request(
                                 msg::kExtended, Expect::Status,
                                 [&](Writer &w) {
                                     w.string(extension::kFsync);
                                     w.string(h);
                                 },
                                 statusReply(std::move(done)));
}

} // namespace ssh::sftp
