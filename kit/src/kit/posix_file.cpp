/*
 * The shared POSIX pieces of kit's file writers (posix_file.h).
 */
#include "kit/posix_file.h"

#include <cerrno>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace kit::posix {

void throwErrno(int error, const std::string &what)
{
    throw std::system_error(error, std::generic_category(), what);
}

Descriptor &Descriptor::operator=(Descriptor &&other) noexcept
{
    if (this != &other) {
        discard();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void Descriptor::close(const std::string &what)
{
    int fd = std::exchange(fd_, -1);
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) // after EINTR the descriptor is gone
        throwErrno(errno, what);
}

void Descriptor::discard()
{
    if (int fd = std::exchange(fd_, -1); fd >= 0)
        ::close(fd);
}

void writeAll(int fd, std::string_view bytes, const std::string &what)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throwErrno(errno, what);
        if (n == 0) // no progress and no error: going on would never end
            throwErrno(EIO, what);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void createFolders(const std::filesystem::path &folder)
{
    std::filesystem::path prefix;
    for (const auto &component : folder) {
        prefix /= component;
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            throwErrno(errno, "Cannot create the folder " + prefix.string());
    }
}

} // namespace kit::posix
