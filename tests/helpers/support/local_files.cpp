/*
 * Pattern files and file comparison for the transfer tests (see local_files.h).
 */
#include "local_files.h"

#include <sys/stat.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace sshtest {

void writePatternFile(const std::string &path, uint64_t size, uint64_t seed)
{
    LocalFile f(path, O_WRONLY | O_CREAT | O_TRUNC);
    std::vector<uint64_t> block(1 << 16);
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (uint64_t written = 0; written < size;) {
        for (auto &w : block) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            w = x;
        }
        size_t n = static_cast<size_t>(std::min<uint64_t>(size - written, block.size() * sizeof(uint64_t)));
        if (write(f.fd, block.data(), n) != static_cast<ssize_t>(n))
            return;
        written += n;
    }
}

void writeSparseFile(const std::string &path, uint64_t size)
{
    LocalFile f(path, O_WRONLY | O_CREAT | O_TRUNC);
    if (f.fd < 0 || ftruncate(f.fd, static_cast<off_t>(size)) != 0)
        throw std::runtime_error("cannot make the sparse file " + path);
}

std::optional<uint64_t> fileSize(const std::string &path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return static_cast<uint64_t>(info.st_size);
}

bool sameContents(const std::string &a, const std::string &b)
{
    LocalFile fa(a, O_RDONLY), fb(b, O_RDONLY);
    if (fa.fd < 0 || fb.fd < 0)
        return false;
    std::vector<char> ba(1 << 20), bb(1 << 20);
    while (true) {
        ssize_t na = read(fa.fd, ba.data(), ba.size());
        ssize_t nb = 0;
        while (nb < na) {
            ssize_t n = read(fb.fd, bb.data() + nb, static_cast<size_t>(na - nb));
            if (n <= 0)
                break;
            nb += n;
        }
        if (na < 0 || nb != na || std::memcmp(ba.data(), bb.data(), static_cast<size_t>(na)) != 0)
            return false;
        if (na == 0) {
            char extra;
            return read(fb.fd, &extra, 1) == 0;
        }
    }
}

} // namespace sshtest
