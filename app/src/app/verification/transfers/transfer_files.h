/*
 * The transfer scenarios' own file operations: the probe of one path through lstat (its kind,
 * exact permission bits, modification time and size, a link never followed), whole reads and
 * plain writes that never go through a final link, one folder made, a modification time set,
 * and a folder's names. Names are bytes as the file system holds them; no path is parsed,
 * resolved or taken for a URL.
 */
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace app::verification {

enum class FileKind { missing, regular, folder, link, other };

struct FileProbe {
    FileKind kind = FileKind::missing;
    // The permission bits with set-id and sticky bits (st_mode & 07777), compared exactly.
    mode_t mode = 0;
    std::chrono::sys_time<std::chrono::nanoseconds> modified;
    std::uintmax_t size = 0;
};

// A missing path (or one under a missing folder) probes as FileKind::missing; any other
// failure throws std::system_error.
FileProbe probeFile(const std::filesystem::path &path);

// Reads refuse files larger than this.
inline constexpr std::size_t wholeFileLimit = 64 * 1024 * 1024;

// The file's bytes. Throws std::system_error when it cannot be opened (a final link refuses with
// ELOOP), is no regular file, is larger than wholeFileLimit or cannot be read.
std::string readWholeFile(const std::filesystem::path &path);

// Created (0644 before the umask) or truncated, then written whole. Throws std::system_error,
// also for a final link.
void writeWholeFile(const std::filesystem::path &path, std::string_view bytes);

// Created or emptied, then extended by truncation to `size` zero bytes that take no room on
// disk. Throws std::system_error, also for a final link.
void writeZeroFile(const std::filesystem::path &path, std::uintmax_t size);

// One folder (0755 before the umask) in a folder that exists; an existing entry at the path is
// an error. Throws std::system_error.
void makeFolder(const std::filesystem::path &path);

// Sets the modification time (the access time left as it is) of the path itself, a link
// included. Throws std::system_error.
void setModified(const std::filesystem::path &path, std::chrono::sys_time<std::chrono::nanoseconds> time);

// Every name in the folder but "." and "..", hidden ones included, in byte order. Throws
// std::system_error when the folder cannot be opened or listed, and for a link.
std::vector<std::string> folderEntries(const std::filesystem::path &folder);

} // namespace app::verification
