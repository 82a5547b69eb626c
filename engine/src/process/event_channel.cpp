/*
 * kx_event_channel: the socket pair beside a helper's pseudo-terminal. The application keeps
 * the non-blocking end; the child's end is handed to the spawner (process/pty_spawn.cpp), which
 * alone lets it survive exec. Both ends sit at 3 or above so the child's dup2 onto its standard
 * descriptors can never land on the channel.
 */
#include <tidewell/kx.h>

#include <csignal>
#include <sys/socket.h>

#include "process/descriptor.h"

namespace {

constexpr int lowest_channel_fd = 3;

/* Linux has no per-socket no-SIGPIPE flag: the process ignores SIGPIPE (unless the application
 * installed its own handler) and senders use MSG_NOSIGNAL. Children get SIGPIPE back. */
bool ignore_sigpipe()
{
    struct sigaction current;
    if (sigaction(SIGPIPE, nullptr, &current) != 0)
        return false;
    if (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO))
        return true;
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    return sigaction(SIGPIPE, &ignore, nullptr) == 0;
}

}  // namespace

int kx_event_channel(int descriptors[2])
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return -1;
    if (!move_descriptor_up(&fds[0], lowest_channel_fd) ||
        !move_descriptor_up(&fds[1], lowest_channel_fd) || !ignore_sigpipe() ||
        !set_non_blocking(fds[0])) {
        close_keeping_errno(fds[0], fds[1]);
        return -1;
    }
    descriptors[0] = fds[0];
    descriptors[1] = fds[1];
    return 0;
}
