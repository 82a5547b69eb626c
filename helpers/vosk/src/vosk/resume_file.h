/*
 * ResumeRecord: what a kept partial copy knows about itself, in the resume file the
 * application names: the direction, the remote path, the remote file's size and modification
 * time when the copy began, the local file's identity (device, inode, size, modification time)
 * and the bytes committed, that is, known to be durable at both ends. The file is replaced whole
 * at every update (a private file, synced, renamed, its folder synced), and read back as
 * untrusted input: bounded, every field in its place, refused whole when anything is off.
 */
#pragma once

#include "vosk/copy_request.h"

#include <cstdint>
#include <string>

namespace vosk {

struct ResumeRecord {
    Direction direction = Direction::download;
    std::string remotePath;
    std::uint64_t remoteSize = 0;
    std::uint64_t remoteMtime = 0;
    std::uint64_t localDevice = 0;
    std::uint64_t localInode = 0;
    std::uint64_t localSize = 0;
    std::uint64_t localMtime = 0;
    std::uint64_t committed = 0;

    std::string encode() const;
    // The record in `text`; throws FatalError naming what is wrong.
    static ResumeRecord decode(const std::string &text);

    // Reads the file at path (a regular file, never through a link, at most kMaxResumeFile
    // bytes). Throws FatalError, which leaves everything as it is.
    static ResumeRecord load(const std::string &path);
    // Replaces the file at path atomically and durably. Throws FatalError.
    void store(const std::string &path) const;
};

inline constexpr std::size_t kMaxResumeFile = 16384;

} // namespace vosk
