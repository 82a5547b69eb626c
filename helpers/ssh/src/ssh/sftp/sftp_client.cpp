/*
 * Framing, id matching and the requests of the SFTP client (see sftp_client.h).
 */
#include "ssh/sftp/sftp_client.h"

#include <algorithm>
#include <optional>

#include "ssh/base/bytes.h"

namespace ssh::sftp {
namespace {

// The output buffer gives up its sent front once it is this large.
constexpr size_t compactAt = 1u << 20;

Status statusOf(const Reply &r) { return r.type == msg::status ? r.status : Status{}; }

// A limit the server states, as a chunk size we use: our default when it states none, never
// above our cap nor above what its packets can carry.
uint32_t chunkFrom(uint64_t stated, uint64_t max_packet)
{
    if (stated == 0)
        return defaultChunk;
    uint64_t chunk = std::min<uint64_t>(stated, maxChunk);
    if (max_packet > maxHeader)
        chunk = std::min<uint64_t>(chunk, max_packet - maxHeader);
    return static_cast<uint32_t>(chunk);
}

bool hasNul(std::string_view s) { return s.find('\0') != std::string_view::npos; }

Reply refusal(std::string_view why)
{
    Reply reply;
    reply.type = msg::status;
    reply.status = {StatusCode::failure, std::string(why)};
    return reply;
}

// Why the names of a NAME reply are refused, or nothing: a listed name or a resolved path
// longer than this computer takes.
std::optional<std::string_view> refusedNames(bool resolved, const std::vector<NameEntry> &names)
{
    const size_t limit = resolved ? maxPath : maxName;
    for (const NameEntry &entry : names)
        if (entry.name.size() > limit)
            return resolved ? answeredPathTooLong : nameTooLong;
    return std::nullopt;
}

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
    w.u8(msg::init);
    w.u32(protocolVersion);
    Writer(output_).string(body);
}

void SftpClient::consumeOutput(size_t n)
{
    outputSent_ += std::min(n, output_.size() - outputSent_);
    if (outputSent_ == output_.size()) {
        output_.clear();
        outputSent_ = 0;
    } else if (outputSent_ >= compactAt) {
        output_.erase(output_.begin(), output_.begin() + static_cast<std::ptrdiff_t>(outputSent_));
        outputSent_ = 0;
    }
}

void SftpClient::receive(ByteView data)
{
    if (ended_)
        return;
    if (!started_)
        return end(SftpError::malformed, "data before INIT");
    received_ += data.size();
    input_.insert(input_.end(), data.begin(), data.end());
    while (!ended_) {
        Reader r(ByteView(input_).subspan(inputRead_));
        uint32_t length;
        ByteView message;
        if (!r.u32(length))
            break;
        if (length > maxMessage)
            return end(SftpError::messageTooLarge, "length " + std::to_string(length));
        if (length == 0)
            return end(SftpError::malformed, "empty message");
        if (!r.raw(length, message))
            break;
        inputRead_ += 4 + length;
        onMessage(message);
    }
    if (ended_) {
        input_.clear();
        inputRead_ = 0;
        return;
    }
    input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(inputRead_));
    inputRead_ = 0;
}

void SftpClient::receiveEof() { end(SftpError::connectionLost, "the server closed the stream"); }

void SftpClient::end(SftpError why, std::string_view detail)
{
    if (ended_)
        return;
    ended_ = true;
    ready_ = false;
    error_ = why;
    endReason_ = errorName(why);
    if (!detail.empty())
        endReason_ += " (" + std::string(detail) + ")";
    endLine_ = "SFTP session ended: " + endReason_;
    output_.clear();
    outputSent_ = 0;
    Reply lost;
    lost.type = msg::status;
    lost.status = {StatusCode::connectionLost, endLine_};
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto &[id, p] : pending)
        p.done(lost);
    if (cb_.ended)
        cb_.ended(why, endLine_);
}

void SftpClient::onMessage(ByteView message)
{
    if (versionSeen_)
        return onReply(message);
    SftpError e = parseVersion(message, version_);
    if (e != SftpError::none)
        return end(e, "in the VERSION message");
    versionSeen_ = true;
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
    if (e != SftpError::none)
        return end(e, what());
    auto it = pending_.find(reply.id);
    if (it == pending_.end())
        return end(SftpError::unknownId, what() + ", id " + std::to_string(reply.id));
    const Pending &p = it->second;
    bool is_status = reply.type == msg::status;
    bool fits = false;
    switch (p.expect) {
    case Expect::status: fits = is_status; break;
    case Expect::handle: fits = reply.type == msg::handle; break;
    case Expect::data: fits = reply.type == msg::data; break;
    case Expect::names: fits = reply.type == msg::name; break;
    case Expect::oneName: fits = reply.type == msg::name && reply.names.size() == 1; break;
    case Expect::attrs: fits = reply.type == msg::attrs; break;
    case Expect::limits: fits = reply.type == msg::extendedReply; break;
    }
    // A request that expects something else hears STATUS only as a failure.
    if (!fits && !(is_status && !reply.status.ok()))
        return end(SftpError::wrongReply, what());
    if (reply.type == msg::data && reply.data.size() > p.maxData)
        return end(SftpError::dataTooLong,
                   std::to_string(reply.data.size()) + " bytes for " + std::to_string(p.maxData));
    if (reply.type == msg::name)
        if (auto why = refusedNames(p.expect == Expect::oneName, reply.names))
            reply = refusal(*why);
    auto done = std::move(it->second.done);
    pending_.erase(it);
    done(reply);
}

void SftpClient::requestLimits()
{
    Bytes body;
    uint32_t id;
    begin(msg::extended, body, id).string(extension::limits);
    send(body, id, {Expect::limits, 0, [this](Reply &r) { onLimits(r); }});
}

void SftpClient::onLimits(const Reply &reply)
{
    if (ended_)
        return;
    if (reply.type == msg::extendedReply) {
        Reader r(reply.extended);
        uint64_t max_packet, max_read, max_write, max_handles;
        if (!r.u64(max_packet) || !r.u64(max_read) || !r.u64(max_write) || !r.u64(max_handles) || !r.done())
            return end(SftpError::malformed, "in the limits reply");
        readSize_ = chunkFrom(max_read, max_packet);
        writeSize_ = chunkFrom(max_write, max_packet);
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
    while (pending_.count(nextId_))
        nextId_++; // only after the ids came round
    id = nextId_++;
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

bool SftpClient::pathRequest(std::initializer_list<std::string_view> paths, uint8_t type, Expect expect,
                             const std::function<void(Writer &)> &fields, std::function<void(Reply &)> done)
{
    if (!canSend() || std::any_of(paths.begin(), paths.end(), hasNul))
        return false;
    if (std::any_of(paths.begin(), paths.end(),
                    [](std::string_view path) { return path.size() > maxPath; })) {
        Reply refused = refusal(pathTooLong);
        done(refused);
        return true;
    }
    return request(type, expect, fields, std::move(done));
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

// Paths go out as given (pathRequest); one with a NUL inside would name another file on the
// server, so it is refused there, and one too long for this computer is answered there.
bool SftpClient::open(std::string_view path, uint32_t flags, const Attrs &attrs, HandleDone done)
{
    return pathRequest(
        {path}, msg::open, Expect::handle,
        [&](Writer &w) {
            w.string(path);
            w.u32(flags);
            writeAttrs(w, attrs);
        },
        handleReply(std::move(done)));
}

bool SftpClient::closeHandle(const Handle &h, StatusDone done)
{
    return request(msg::close, Expect::status, handleField(h), statusReply(std::move(done)));
}

bool SftpClient::read(const Handle &h, uint64_t offset, uint32_t length, DataDone done)
{
    length = std::min(length, readSize_);
    return request(
        msg::read, Expect::data,
        [&](Writer &w) {
            w.string(h);
            w.u64(offset);
            w.u32(length);
        },
        [done = std::move(done)](Reply &r) { done(statusOf(r), r.data); }, length);
}

bool SftpClient::write(const Handle &h, uint64_t offset, ByteView data, StatusDone done)
{
    return data.size() <= writeSize_ && request(
                                            msg::write, Expect::status,
                                            [&](Writer &w) {
                                                w.string(h);
                                                w.u64(offset);
                                                w.string(data);
                                            },
                                            statusReply(std::move(done)));
}

bool SftpClient::stat(std::string_view path, AttrsDone done)
{
    return pathRequest({path}, msg::stat, Expect::attrs, pathField(path), attrsReply(std::move(done)));
}

bool SftpClient::lstat(std::string_view path, AttrsDone done)
{
    return pathRequest({path}, msg::lstat, Expect::attrs, pathField(path), attrsReply(std::move(done)));
}

bool SftpClient::fstat(const Handle &h, AttrsDone done)
{
    return request(msg::fstat, Expect::attrs, handleField(h), attrsReply(std::move(done)));
}

bool SftpClient::setstat(std::string_view path, const Attrs &attrs, StatusDone done)
{
    return pathRequest(
        {path}, msg::setstat, Expect::status,
        [&](Writer &w) {
            w.string(path);
            writeAttrs(w, attrs);
        },
        statusReply(std::move(done)));
}

bool SftpClient::fsetstat(const Handle &h, const Attrs &attrs, StatusDone done)
{
    return request(
        msg::fsetstat, Expect::status,
        [&](Writer &w) {
            w.string(h);
            writeAttrs(w, attrs);
        },
        statusReply(std::move(done)));
}

bool SftpClient::opendir(std::string_view path, HandleDone done)
{
    return pathRequest({path}, msg::opendir, Expect::handle, pathField(path), handleReply(std::move(done)));
}

bool SftpClient::readdir(const Handle &h, NamesDone done)
{
    return request(msg::readdir, Expect::names, handleField(h), namesReply(std::move(done)));
}

bool SftpClient::remove(std::string_view path, StatusDone done)
{
    return pathRequest({path}, msg::remove, Expect::status, pathField(path), statusReply(std::move(done)));
}

bool SftpClient::mkdir(std::string_view path, const Attrs &attrs, StatusDone done)
{
    return pathRequest(
        {path}, msg::mkdir, Expect::status,
        [&](Writer &w) {
            w.string(path);
            writeAttrs(w, attrs);
        },
        statusReply(std::move(done)));
}

bool SftpClient::rmdir(std::string_view path, StatusDone done)
{
    return pathRequest({path}, msg::rmdir, Expect::status, pathField(path), statusReply(std::move(done)));
}

bool SftpClient::realpath(std::string_view path, NamesDone done)
{
    return pathRequest({path}, msg::realpath, Expect::oneName, pathField(path), namesReply(std::move(done)));
}

bool SftpClient::rename(std::string_view from, std::string_view to, StatusDone done)
{
    bool posix = version_.posixRename;
    return pathRequest(
        {from, to}, posix ? msg::extended : msg::rename, Expect::status,
        [&](Writer &w) {
            if (posix)
                w.string(extension::posixRename);
            w.string(from);
            w.string(to);
        },
        statusReply(std::move(done)));
}

bool SftpClient::fsync(const Handle &h, StatusDone done)
{
    return version_.fsync && request(
                                 msg::extended, Expect::status,
                                 [&](Writer &w) {
                                     w.string(extension::fsync);
                                     w.string(h);
                                 },
                                 statusReply(std::move(done)));
}

} // namespace ssh::sftp
