/*
 * The background reaper: engine polls (kx_process_poll, which is safe off the main thread),
 * usleep, kill and waitpid on the one pid it was given.
 */
#include "app/session/child_reaper.h"

#include <tidewell/kx.h>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace app {

void ChildReaper::reap(pid_t pid)
{
    if (pid < 1)
        return;
    for (int poll = 1; poll <= polls; ++poll) {
        int status = 0;
        if (kx_process_poll(pid, &status) != 0)
            return;
        if (poll < polls)
            usleep(pollIntervalMicroseconds);
    }
    kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

void ChildReaper::reapInBackground(pid_t pid)
{
    if (pid < 1)
        return;
    std::thread([pid] { reap(pid); }).detach();
}

} // namespace app
