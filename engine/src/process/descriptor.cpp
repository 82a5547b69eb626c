/*
 * Descriptor flags through fcntl, kept apart so the event channel and the spawner share one
 * form of each step and of the errno-preserving clean-up on failure.
 */
#include "process/descriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool set_close_on_exec(int fd, bool on)
{
    const int flags = fcntl(fd, F_GETFD);
    if (flags < 0)
        return false;
    const int wanted = on ? (flags | FD_CLOEXEC) : (flags & ~FD_CLOEXEC);
    return wanted == flags || fcntl(fd, F_SETFD, wanted) == 0;
}

bool set_non_blocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool move_descriptor_up(int *fd, int lowest)
{
    if (*fd >= lowest)
        return true;
    const int moved = fcntl(*fd, F_DUPFD_CLOEXEC, lowest);
    if (moved < 0)
        return false;
    close(*fd);
    *fd = moved;
    return true;
}

bool close_all_but_standard(int keep)
{
    constexpr unsigned first = 3, last = ~0U;
    if (keep < int(first))
        return close_range(first, last, 0) == 0;
    const unsigned kept = unsigned(keep);
    return (kept == first || close_range(first, kept - 1, 0) == 0) &&
           close_range(kept + 1, last, 0) == 0;
}

void close_keeping_errno(int fd_a, int fd_b)
{
    const int saved = errno;
    if (fd_a >= 0)
        close(fd_a);
    if (fd_b >= 0)
        close(fd_b);
    errno = saved;
}
