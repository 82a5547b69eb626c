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

inline constexpr uint32_t kVersion = 3;

namespace msg {
inline constexpr uint8_t kInit = 1;
inline constexpr uint8_t kVersion = 2;
inline constexpr uint8_t kOpen = 3;
inline constexpr uint8_t kClose = 4;
inline constexpr uint8_t kRead = 5;
inline constexpr uint8_t kWrite = 6;
inline constexpr uint8_t kLstat = 7;
inline constexpr uint8_t kFstat = 8;
inline constexpr uint8_t kSetstat = 9;
inline constexpr uint8_t kFsetstat = 10;
inline constexpr uint8_t kOpendir = 11;
inline constexpr uint8_t kReaddir = 12;
inline constexpr uint8_t kRemove = 13;
inline constexpr uint8_t kMkdir = 14;
inline constexpr uint8_t kRmdir = 15;
inline constexpr uint8_t kRealpath = 16;
inline constexpr uint8_t kStat = 17;
inline constexpr uint8_t kRename = 18;
inline constexpr uint8_t kStatus = 101;
inline constexpr uint8_t kHandle = 102;
inline constexpr uint8_t kData = 103;
inline constexpr uint8_t kName = 104;
inline constexpr uint8_t kAttrs = 105;
inline constexpr uint8_t kExtended = 200;
inline constexpr uint8_t kExtendedReply = 201;
} // namespace msg

// OPEN's pflags.
namespace open_flag {
inline constexpr uint32_t kRead = 0x01;
inline constexpr uint32_t kWrite = 0x02;
inline constexpr uint32_t kAppend = 0x04;
inline constexpr uint32_t kCreate = 0x08;
inline constexpr uint32_t kTruncate = 0x10;
inline constexpr uint32_t kExclusive = 0x20;
} // namespace open_flag

// The ATTRS flags word.
namespace attr_flag {
inline constexpr uint32_t kSize = 0x01;
inline constexpr uint32_t kUidGid = 0x02;
inline constexpr uint32_t kPermissions = 0x04;
inline constexpr uint32_t kTimes = 0x08;
inline constexpr uint32_t kExtended = 0x80000000u;
inline constexpr uint32_t kKnown = kSize | kUidGid | kPermissions | kTimes | kExtended;
} // namespace attr_flag

namespace extension {
inline constexpr std::string_view kPosixRename = "posix-rename@openssh.com";
inline constexpr std::string_view kFsync = "fsync@openssh.com";
inline constexpr std::string_view kLimits = "limits@openssh.com";
} // namespace extension

// The largest data field we ask for or send, and a message's room for everything around it
// (type, id, handle, offset, lengths). A length above the sum is refused before it is buffered.
inline constexpr size_t kMaxChunk = 256 * 1024;
inline constexpr size_t kMaxHeader = 1024;
inline constexpr size_t kMaxMessage = kMaxChunk + kMaxHeader;
// Read and write sizes when the server states no limits.
inline constexpr uint32_t kDefaultChunk = 32 * 1024;
// Requests sent and not yet answered.
inline constexpr size_t kMaxOutstanding = 64;
inline constexpr size_t kMaxHandle = 256;
// What one extension pair of VERSION may hold.
inline constexpr size_t kMaxExtensionName = 256;
inline constexpr size_t kMaxExtensionData = 4096;
inline constexpr size_t kMaxStatusText = 1024;

} // namespace ssh::sftp
