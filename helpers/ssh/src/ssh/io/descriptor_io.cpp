/*
 * Non-blocking descriptor reads and writes (see descriptor_io.h). Sockets are the usual case;
 * any other descriptor falls back to read and write.
 */
#include "ssh/io/descriptor_io.h"

#include <openssl/crypto.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace ssh {
namespace {
constexpr size_t readChunk = 64 * 1024;
} // namespace

void prepareDescriptor(int fd)
{
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
}

bool readReady(int fd, int max_reads, const std::function<bool()> &wanted,
               const std::function<void(ByteView)> &take)
{
    uint8_t buf[readChunk];
    bool open = true;
    for (int i = 0; i < max_reads && wanted(); i++) {
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == ENOTSOCK)
            n = read(fd, buf, sizeof buf);
        if (n > 0) {
            take(ByteView(buf, static_cast<size_t>(n)));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        open = false;
        break;
    }
    OPENSSL_cleanse(buf, sizeof buf);
    return open;
}

bool writeReady(int fd, const std::function<ByteView()> &pending, const std::function<void(size_t)> &consume)
{
    for (ByteView out = pending(); !out.empty(); out = pending()) {
        ssize_t n = send(fd, out.data(), out.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == ENOTSOCK)
            n = write(fd, out.data(), out.size());
        if (n > 0) {
            consume(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        return false;
    }
    return true;
}

} // namespace ssh
