/*
 * Test support for transfers: a local file opened for the length of a test, files of a
 * reproducible byte pattern of any size, and a comparison of two files' bytes.
 */
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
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
// True when both files can be read and hold the same bytes.
bool sameContents(const std::string &a, const std::string &b);

} // namespace sshtest
