/*
 * SFTP version 3 numbers: message types, open flags, attribute flags and the extension names we
 * use, with the bounds every message from the server is held to. Everything in sftp/ names
 * these; nothing else does.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ssh::sftp {

inline constexpr uint32_t protocolVersion = 3;

namespace msg {
inline constexpr uint8_t init = 1;
inline constexpr uint8_t version = 2;
inline constexpr uint8_t open = 3;
inline constexpr uint8_t close = 4;
inline constexpr uint8_t read = 5;
inline constexpr uint8_t write = 6;
inline constexpr uint8_t lstat = 7;
inline constexpr uint8_t fstat = 8;
inline constexpr uint8_t setstat = 9;
inline constexpr uint8_t fsetstat = 10;
inline constexpr uint8_t opendir = 11;
inline constexpr uint8_t readdir = 12;
inline constexpr uint8_t remove = 13;
inline constexpr uint8_t mkdir = 14;
inline constexpr uint8_t rmdir = 15;
inline constexpr uint8_t realpath = 16;
inline constexpr uint8_t stat = 17;
inline constexpr uint8_t rename = 18;
inline constexpr uint8_t status = 101;
inline constexpr uint8_t handle = 102;
inline constexpr uint8_t data = 103;
inline constexpr uint8_t name = 104;
inline constexpr uint8_t attrs = 105;
inline constexpr uint8_t extended = 200;
inline constexpr uint8_t extendedReply = 201;
} // namespace msg

// OPEN's pflags.
namespace open_flag {
inline constexpr uint32_t read = 0x01;
inline constexpr uint32_t write = 0x02;
inline constexpr uint32_t append = 0x04;
inline constexpr uint32_t create = 0x08;
inline constexpr uint32_t truncate = 0x10;
inline constexpr uint32_t exclusive = 0x20;
} // namespace open_flag

// The ATTRS flags word.
namespace attr_flag {
inline constexpr uint32_t size = 0x01;
inline constexpr uint32_t uidGid = 0x02;
inline constexpr uint32_t permissions = 0x04;
inline constexpr uint32_t times = 0x08;
inline constexpr uint32_t extended = 0x80000000u;
inline constexpr uint32_t known = size | uidGid | permissions | times | extended;
} // namespace attr_flag

namespace extension {
inline constexpr std::string_view posixRename = "posix-rename@openssh.com";
inline constexpr std::string_view fsync = "fsync@openssh.com";
inline constexpr std::string_view limits = "limits@openssh.com";
} // namespace extension

// The largest data field we ask for or send, and a message's room for everything around it
// (type, id, handle, offset, lengths). A length above the sum is refused before it is buffered.
inline constexpr size_t maxChunk = 256 * 1024;
inline constexpr size_t maxHeader = 1024;
inline constexpr size_t maxMessage = maxChunk + maxHeader;
// Read and write sizes when the server states no limits.
inline constexpr uint32_t defaultChunk = 32 * 1024;
// Requests sent and not yet answered.
inline constexpr size_t maxOutstanding = 64;
inline constexpr size_t maxHandle = 256;
// What one extension pair of VERSION may hold.
inline constexpr size_t maxExtensionName = 256;
inline constexpr size_t maxExtensionData = 4096;
inline constexpr size_t maxStatusText = 1024;
// The local file system's limits (NAME_MAX, and PATH_MAX's 4096 bytes): a listed name this
// computer could never create is refused, and a longer path is neither sent nor taken back.
inline constexpr size_t maxName = 255;
inline constexpr size_t maxPath = 4096;
// The Failure messages of those refusals.
inline constexpr std::string_view nameTooLong = "the server listed a name longer than 255 bytes";
inline constexpr std::string_view pathTooLong = "the path is longer than 4096 bytes";
inline constexpr std::string_view answeredPathTooLong =
    "the server answered with a path longer than 4096 bytes";

} // namespace ssh::sftp
