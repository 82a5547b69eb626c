/*
 * Test support for transfers: a local file opened for the length of a test, files of a
 * reproducible byte pattern of any size, sparse files, a file's size if there is one, and a
 * comparison of two files' bytes.
 */
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>

namespace sshtest {

struct LocalFile {
    LocalFile(const std::string &path, int flags) : fd(open(path.c_str(), flags | O_CLOEXEC, 0600)) {}
    ~LocalFile()
    {
        if (fd >= 0)
            close(fd);
    }
    LocalFile(const LocalFile &) = delete;
    LocalFile &operator=(const LocalFile &) = delete;
    int fd;
};

// size bytes of a pattern that seed picks; no two 8-byte words of one file repeat in practice.
void writePatternFile(const std::string &path, uint64_t size, uint64_t seed);
// A file of size bytes, all zero, that takes no disk space, made at once however large: a copy of
// it lasts as long as a test needs.
void writeSparseFile(const std::string &path, uint64_t size);
// The size of the file at path, or nothing when there is none.
std::optional<uint64_t> fileSize(const std::string &path);
// True when both files can be read and hold the same bytes.
bool sameContents(const std::string &a, const std::string &b);

} // namespace sshtest
