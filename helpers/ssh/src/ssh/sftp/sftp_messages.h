/*
 * SFTP messages as values: file attributes, names, the server's VERSION and every reply, read
 * with the checked wire reader and bounded by the message they came in; and the writers of the
 * request fields. SftpClient (sftp_client.h) frames and matches them; the fuzz target feeds
 * parseReply directly.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ssh/base/bytes.h"
#include "ssh/sftp/sftp_error.h"

namespace ssh::sftp {

// What the server keeps of a file; a field that is absent was not sent (or is not to be set).
// Extended attributes are read past and dropped.
struct Attrs {
    std::optional<uint64_t> size{};
    std::optional<uint32_t> uid{}, gid{}; // sent together
    std::optional<uint32_t> permissions{};
    std::optional<uint32_t> atime{}, mtime{}; // sent together
    bool operator==(const Attrs &) const = default;
};

// One entry of a NAME reply. name is data, with its bytes as the server sent them (no NUL
// inside); it is not a path until the caller has checked it. longName is display text and
// has passed the sanitiser.
struct NameEntry {
    std::string name;
    std::string longName;
    Attrs attrs;
};

// A handle: opaque bytes, at most maxHandle.
using Handle = std::string;

struct Version {
    uint32_t version = 0;
    // The extensions we use, by whether the server named them with version "1".
    bool posixRename = false, fsync = false, limits = false;
};

struct Reply {
    uint8_t type = 0;
    uint32_t id = 0;
    Status status; // STATUS
    Handle handle; // HANDLE
    ByteView data; // DATA, viewing the message
    std::vector<NameEntry> names; // NAME
    Attrs attrs; // ATTRS
    ByteView extended; // EXTENDED_REPLY: the fields after the id, read by the request
};

// message is a whole message without its length: the type byte onwards.
SftpError parseVersion(ByteView message, Version &out);
SftpError parseReply(ByteView message, Reply &out);
bool readAttrs(Reader &r, Attrs &out);

void writeAttrs(Writer &w, const Attrs &a);

} // namespace ssh::sftp
