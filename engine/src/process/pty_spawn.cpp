/*
 * Starting a child on a new pseudo-terminal (the kx_pty_spawn family) and resizing it. One
 * routine, spawn_pty, serves every form: openpty with the window size, the echo and canonical
 * modes written to the slave, fork, and in the child only async-signal-safe calls before exec.
 * Exit statuses are read back through process/child_process.cpp.
 */
#include <tidewell/kx.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "process/descriptor.h"

namespace {

enum class TermMode : unsigned { forced_on = 0, forced_off = 1, as_created = 2 };

constexpr int launch_failed_status = 127;
constexpr char launch_failed_message[] = "\nUnable to launch the terminal process.\n";

/* Signals the child gets back at their default action, whatever the application set. */
constexpr int reset_signals[] = {SIGINT,  SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU,
                                 SIGHUP,  SIGTERM, SIGPIPE, SIGCHLD};

struct winsize window_size(int cols, int rows)
{
    struct winsize size = {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    return size;
}

bool apply_modes(int slave, TermMode echo, TermMode canonical)
{
    if (echo == TermMode::as_created && canonical == TermMode::as_created)
        return true;
    struct termios t;
    if (tcgetattr(slave, &t) != 0)
        return false;
    if (echo == TermMode::forced_on)
        t.c_lflag |= ECHO;
    else if (echo == TermMode::forced_off)
        t.c_lflag &= ~tcflag_t(ECHO);
    if (canonical == TermMode::forced_on) {
        t.c_lflag |= ICANON;
    } else if (canonical == TermMode::forced_off) {
        t.c_lflag &= ~tcflag_t(ICANON);
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
    }
    return tcsetattr(slave, TCSANOW, &t) == 0;
}

/* Everything the child needs, prepared before fork so the child only makes system calls. */
struct ChildPlan {
    const char *path;
    char *const *argv;
    char *const *envp;
    int master, slave;
    int child_event_fd;
    struct sigaction default_action;
    sigset_t no_signals;
};

bool make_controlling_terminal(const ChildPlan &plan)
{
    if (setsid() < 0 || ioctl(plan.slave, TIOCSCTTY, 0) != 0)
        return false;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; fd++) {
        // dup2 onto itself would keep close-on-exec, so clear it by hand.
        if (plan.slave == fd ? fcntl(fd, F_SETFD, 0) != 0 : dup2(plan.slave, fd) < 0)
            return false;
    }
    if (plan.slave > STDERR_FILENO)
        close(plan.slave);
    return true;
}

[[noreturn]] void run_child(const ChildPlan &plan)
{
    close(plan.master);
    if (!make_controlling_terminal(plan))
        _exit(launch_failed_status);
    for (int sig : reset_signals)
        sigaction(sig, &plan.default_action, nullptr);
    sigprocmask(SIG_SETMASK, &plan.no_signals, nullptr);
    // Descriptors a library opened without close-on-exec would reach the child otherwise.
    if (!close_all_but_standard(plan.child_event_fd))
        _exit(launch_failed_status);
    if (plan.child_event_fd >= 0)
        fcntl(plan.child_event_fd, F_SETFD, 0);
    execve(plan.path, plan.argv, plan.envp);
    [[maybe_unused]] ssize_t written =
        write(STDERR_FILENO, launch_failed_message, sizeof launch_failed_message - 1);
    _exit(launch_failed_status);
}

int spawn_pty(const char *path, char *const argv[], char *const envp[], int cols, int rows,
              int *pid, int child_event_fd, int *slave_out, unsigned echo_mode,
              unsigned canonical_mode)
{
    if (echo_mode > unsigned(TermMode::as_created) ||
        canonical_mode > unsigned(TermMode::as_created)) {
        errno = EINVAL;
        return -1;
    }
    struct winsize size = window_size(cols, rows);
    if (slave_out)
        *slave_out = -1;

    ChildPlan plan = {path, argv, envp, -1, -1, child_event_fd, {}, {}};
    plan.default_action.sa_handler = SIG_DFL;
    sigemptyset(&plan.default_action.sa_mask);
    sigemptyset(&plan.no_signals);

    if (openpty(&plan.master, &plan.slave, nullptr, nullptr, &size) != 0)
        return -1;
    if (!set_close_on_exec(plan.master, true) || !set_close_on_exec(plan.slave, true) ||
        !set_non_blocking(plan.master) ||
        !apply_modes(plan.slave, TermMode(echo_mode), TermMode(canonical_mode))) {
        close_keeping_errno(plan.master, plan.slave);
        return -1;
    }
    const pid_t child = fork();
    if (child < 0) {
        close_keeping_errno(plan.master, plan.slave);
        return -1;
    }
    if (child == 0)
        run_child(plan);

    // The slave is inherited by no later child; without an output for it the parent lets go.
    set_close_on_exec(plan.master, true);
    set_non_blocking(plan.master);
    if (slave_out)
        *slave_out = plan.slave;
    else
        close(plan.slave);
    *pid = child;
    return plan.master;
}

}  // namespace

int kx_pty_spawn_retained_modes(const char *path, char *const argv[], char *const envp[],
                                int cols, int rows, int *pid, int /* parent_event_fd */,
                                int child_event_fd, int *slave_fd, int echo_mode,
                                int canonical_mode)
{
    if (!slave_fd) {
        errno = EINVAL;
        return -1;
    }
    return spawn_pty(path, argv, envp, cols, rows, pid, child_event_fd, slave_fd,
                     unsigned(echo_mode), unsigned(canonical_mode));
}

int kx_pty_spawn_retained_with_events(const char *path, char *const argv[], char *const envp[],
                                      int cols, int rows, int *pid, int parent_event_fd,
                                      int child_event_fd, int *slave_fd)
{
    return kx_pty_spawn_retained_modes(path, argv, envp, cols, rows, pid, parent_event_fd,
                                       child_event_fd, slave_fd, int(TermMode::as_created),
                                       int(TermMode::as_created));
}

int kx_pty_spawn_with_events(const char *path, char *const argv[], char *const envp[], int cols,
                             int rows, int *pid, int /* parent_event_fd */, int child_event_fd)
{
    return spawn_pty(path, argv, envp, cols, rows, pid, child_event_fd, nullptr,
                     unsigned(TermMode::as_created), unsigned(TermMode::as_created));
}

int kx_pty_spawn(const char *path, char *const argv[], char *const envp[], int cols, int rows,
                 int *pid)
{
    return kx_pty_spawn_with_events(path, argv, envp, cols, rows, pid, -1, -1);
}

int kx_pty_resize(int master_fd, int cols, int rows)
{
    const struct winsize size = window_size(cols, rows);
    return ioctl(master_fd, TIOCSWINSZ, &size);
}
