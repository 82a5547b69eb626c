/*
 * Reading the server's SFTP messages and writing attributes (see sftp_messages.h). Every count
 * is held against the bytes left before anything is reserved for it.
 */
#include "ssh/sftp/sftp_messages.h"

#include "ssh/base/sanitise.h"
#include "ssh/sftp/sftp_protocol.h"

namespace ssh::sftp {
namespace {

// The least a NAME entry takes: two empty strings and a flags word.
constexpr size_t kMinNameEntry = 12;
// The least an extended attribute takes: two empty strings.
constexpr size_t kMinExtendedAttr = 8;

bool readPair(Reader &r, std::optional<uint32_t> &a, std::optional<uint32_t> &b)
{
    uint32_t x, y;
    if (!r.u32(x) || !r.u32(y))
        return false;
    a = x;
    b = y;
    return true;
}

bool readStatus(Reader &r, Status &out)
{
    uint32_t code;
    std::string_view text, language;
    if (!r.u32(code) || !r.text(text) || !r.text(language))
        return false;
    out.code = statusCode(code);
    out.message = sanitisePeerText(text, kMaxStatusText);
    return true;
}

bool readNames(Reader &r, std::vector<NameEntry> &out)
{
    uint32_t count;
    if (!r.u32(count) || count > r.remaining() / kMinNameEntry)
        return false;
    out.reserve(count);
    for (uint32_t i = 0; i < count; i++) {
        NameEntry e;
        std::string_view long_name;
        // The name may be as long as the message allows; name() refuses a NUL inside.
        if (!r.name(e.name, kMaxMessage) || !r.text(long_name) || !readAttrs(r, e.attrs))
            return false;
        e.long_name = sanitisePeerText(long_name, kMaxStatusText);
        out.push_back(std::move(e));
    }
    return true;
}

} // namespace

bool readAttrs(Reader &r, Attrs &out)
{
    uint32_t flags;
    if (!r.u32(flags) || (flags & ~attr_flag::kKnown))
        return false;
    out = {};
    if (flags & attr_flag::kSize) {
        uint64_t size;
        if (!r.u64(size))
            return false;
        out.size = size;
    }
    if ((flags & attr_flag::kUidGid) && !readPair(r, out.uid, out.gid))
        return false;
    if (flags & attr_flag::kPermissions) {
        uint32_t perms;
        if (!r.u32(perms))
            return false;
        out.permissions = perms;
    }
    if ((flags & attr_flag::kTimes) && !readPair(r, out.atime, out.mtime))
        return false;
    if (flags & attr_flag::kExtended) {
        uint32_t count;
        if (!r.u32(count) || count > r.remaining() / kMinExtendedAttr)
            return false;
        for (uint32_t i = 0; i < count; i++) {
            ByteView type, data;
            if (!r.string(type) || !r.string(data))
                return false;
        }
    }
    return true;
}

void writeAttrs(Writer &w, const Attrs &a)
{
    uint32_t flags = (a.size ? attr_flag::kSize : 0) | (a.uid && a.gid ? attr_flag::kUidGid : 0) |
                     (a.permissions ? attr_flag::kPermissions : 0) |
                     (a.atime && a.mtime ? attr_flag::kTimes : 0);
    w.u32(flags);
    if (flags & attr_flag::kSize)
        w.u64(*a.size);
    if (flags & attr_flag::kUidGid) {
        w.u32(*a.uid);
        w.u32(*a.gid);
    }
    if (flags & attr_flag::kPermissions)
        w.u32(*a.permissions);
    if (flags & attr_flag::kTimes) {
        w.u32(*a.atime);
        w.u32(*a.mtime);
    }
}

SftpError parseVersion(ByteView message, Version &out)
{
    Reader r(message);
    uint8_t type;
    if (!r.u8(type))
        return SftpError::Malformed;
    if (type != msg::kVersion)
        return SftpError::WrongReply;
    if (!r.u32(out.version))
        return SftpError::Malformed;
    if (out.version != kVersion)
        return SftpError::UnsupportedVersion;
    while (r.remaining() > 0) {
        std::string_view name, data;
        if (!r.text(name, kMaxExtensionName) || !r.text(data, kMaxExtensionData))
            return SftpError::Malformed;
        bool offered = data == "1";
        if (name == extension::kPosixRename)
            out.posix_rename = offered;
        if (name == extension::kFsync)
            out.fsync = offered;
        if (name == extension::kLimits)
            out.limits = offered;
    }
    return r.done() ? SftpError::None : SftpError::Malformed;
}

SftpError parseReply(ByteView message, Reply &out)
{
    Reader r(message);
    if (!r.u8(out.type) || !r.u32(out.id))
        return SftpError::Malformed;
    bool ok = true;
    switch (out.type) {
    case msg::kStatus: ok = readStatus(r, out.status); break;
    case msg::kHandle: {
        ByteView h;
        ok = r.string(h, kMaxHandle);
        out.handle.assign(asText(h));
        break;
    }
    case msg::kData: ok = r.string(out.data, kMaxChunk); break;
    case msg::kName: ok = readNames(r, out.names); break;
    case msg::kAttrs: ok = readAttrs(r, out.attrs); break;
    case msg::kExtendedReply: ok = r.raw(r.remaining(), out.extended); break;
    default: return SftpError::WrongReply;
    }
    return ok && r.done() ? SftpError::None : SftpError::Malformed;
}

} // namespace ssh::sftp
