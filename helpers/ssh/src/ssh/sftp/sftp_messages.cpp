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
constexpr size_t minNameEntry = 12;
// The least an extended attribute takes: two empty strings.
constexpr size_t minExtendedAttr = 8;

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
    out.message = sanitisePeerText(text, maxStatusText);
    return true;
}

bool readNames(Reader &r, std::vector<NameEntry> &out)
{
    uint32_t count;
    if (!r.u32(count) || count > r.remaining() / minNameEntry)
        return false;
    out.reserve(count);
    for (uint32_t i = 0; i < count; i++) {
        NameEntry e;
        std::string_view long_name;
        // The name may be as long as the message allows; name() refuses a NUL inside.
        if (!r.name(e.name, maxMessage) || !r.text(long_name) || !readAttrs(r, e.attrs))
            return false;
        e.longName = sanitisePeerText(long_name, maxStatusText);
        out.push_back(std::move(e));
    }
    return true;
}

} // namespace

bool readAttrs(Reader &r, Attrs &out)
{
    uint32_t flags;
    if (!r.u32(flags) || (flags & ~attr_flag::known))
        return false;
    out = {};
    if (flags & attr_flag::size) {
        uint64_t size;
        if (!r.u64(size))
            return false;
        out.size = size;
    }
    if ((flags & attr_flag::uidGid) && !readPair(r, out.uid, out.gid))
        return false;
    if (flags & attr_flag::permissions) {
        uint32_t perms;
        if (!r.u32(perms))
            return false;
        out.permissions = perms;
    }
    if ((flags & attr_flag::times) && !readPair(r, out.atime, out.mtime))
        return false;
    if (flags & attr_flag::extended) {
        uint32_t count;
        if (!r.u32(count) || count > r.remaining() / minExtendedAttr)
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
    uint32_t flags = (a.size ? attr_flag::size : 0) | (a.uid && a.gid ? attr_flag::uidGid : 0) |
                     (a.permissions ? attr_flag::permissions : 0) |
                     (a.atime && a.mtime ? attr_flag::times : 0);
    w.u32(flags);
    if (flags & attr_flag::size)
        w.u64(*a.size);
    if (flags & attr_flag::uidGid) {
        w.u32(*a.uid);
        w.u32(*a.gid);
    }
    if (flags & attr_flag::permissions)
        w.u32(*a.permissions);
    if (flags & attr_flag::times) {
        w.u32(*a.atime);
        w.u32(*a.mtime);
    }
}

SftpError parseVersion(ByteView message, Version &out)
{
    Reader r(message);
    uint8_t type;
    if (!r.u8(type))
        return SftpError::malformed;
    if (type != msg::version)
        return SftpError::wrongReply;
    if (!r.u32(out.version))
        return SftpError::malformed;
    if (out.version != protocolVersion)
        return SftpError::unsupportedVersion;
    while (r.remaining() > 0) {
        std::string_view name, data;
        if (!r.text(name, maxExtensionName) || !r.text(data, maxExtensionData))
            return SftpError::malformed;
        bool offered = data == "1";
        if (name == extension::posixRename)
            out.posixRename = offered;
        if (name == extension::fsync)
            out.fsync = offered;
        if (name == extension::limits)
            out.limits = offered;
    }
    return r.done() ? SftpError::none : SftpError::malformed;
}

SftpError parseReply(ByteView message, Reply &out)
{
    Reader r(message);
    if (!r.u8(out.type) || !r.u32(out.id))
        return SftpError::malformed;
    bool ok = true;
    switch (out.type) {
    case msg::status: ok = readStatus(r, out.status); break;
    case msg::handle: {
        ByteView h;
        ok = r.string(h, maxHandle);
        out.handle.assign(asText(h));
        break;
    }
    case msg::data: ok = r.string(out.data, maxChunk); break;
    case msg::name: ok = readNames(r, out.names); break;
    case msg::attrs: ok = readAttrs(r, out.attrs); break;
    case msg::extendedReply: ok = r.raw(r.remaining(), out.extended); break;
    default: return SftpError::wrongReply;
    }
    return ok && r.done() ? SftpError::none : SftpError::malformed;
}

} // namespace ssh::sftp
