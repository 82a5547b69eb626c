/*
 * Polling a child for its exit without blocking, and stopping it with SIGHUP. Safe to call from
 * a background reaper: nothing here touches engine state. Only the given pid is ever waited for,
 * so one session can never take another's exit status.
 */
#include <tidewell/kx.h>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>

namespace {

constexpr int wait_failed = -1;
constexpr int signal_status_base = 128;

int exit_status(int wstatus)
{
    if (WIFEXITED(wstatus))
        return WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus))
        return signal_status_base + WTERMSIG(wstatus);
    return wait_failed;
}

}  // namespace

int kx_process_poll(int pid, int *status)
{
    int result = wait_failed;
    if (pid <= 0) {
        // 0 or a negative pid would wait for a whole process group or any child.
        errno = EINVAL;
    } else {
        int wstatus = 0;
        const pid_t waited = waitpid(pid, &wstatus, WNOHANG);
        if (waited == 0 || (waited < 0 && errno == EINTR))
            return 0;
        if (waited == pid)
            result = exit_status(wstatus);
    }
    if (status)
        *status = result;
    return 1;
}

int kx_process_stop(int pid)
{
    if (pid < 1)
        return pid;
    kill(-pid, SIGHUP);
    return kill(pid, SIGHUP);
}
