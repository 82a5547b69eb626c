/*
 * The agent child (see agent_child.h). Between fork and exec the child makes only
 * async-signal-safe calls, and it keeps no descriptor but 0-2: anything else it held (the
 * lifeline, the folder, whatever the guardian inherited) would keep the agent's keys alive after
 * the guardian and the application are gone. For the same reason the kernel kills the agent when
 * the guardian dies, however it dies.
 */
#include "guardian/agent_child.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "guardian/supervision.h"

namespace guardian {

namespace {

// Test builds point this at a fake agent; release builds always run the system's.
#ifndef TIDEWELL_AGENT_PROGRAM
#define TIDEWELL_AGENT_PROGRAM "/usr/bin/ssh-agent"
#endif

char kArgument0[] = "ssh-agent";
char kForeground[] = "-D";
char kAddress[] = "-a";
char kLifetime[] = "-t";
char kDefaultLifetime[] = "3600";
char kNoLifetime[] = "0";
char kPathEntry[] = "PATH=/usr/bin:/bin";
char kAskpassRequireEntry[] = "SSH_ASKPASS_REQUIRE=force";

// False when the text does not fit.
__attribute__((format(printf, 3, 4))) bool format_into(char *buffer, std::size_t size, const char *format,
                                                       ...)
{
    va_list values;
    va_start(values, format);
    int n = std::vsnprintf(buffer, size, format, values);
    va_end(values);
    return n >= 0 && static_cast<std::size_t>(n) < size;
}

// The child's stop signals go back to their defaults, and none is blocked, before the agent runs.
void reset_stop_signals()
{
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    for (int signal_number : kStopSignals)
        sigaction(signal_number, &default_action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// SIGKILL when the guardian dies. The system agent is set-group-ID, and an exec that changes the
// group clears the death signal, so the child gives up gaining privileges first (the agent still
// makes itself untraceable on its own). A guardian that died before the call would never send
// it: the parent must still be the guardian afterwards.
bool bind_to_guardian(pid_t guardian)
{
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) == 0 &&
           getppid() == guardian;
}

bool null_standard_streams()
{
    int null_fd = open("/dev/null", O_RDWR);
    if (null_fd < 0)
        return false;
    for (int target = 0; target <= 2; target++)
        if (dup2(null_fd, target) < 0)
            return false;
    if (null_fd > 2)
        close(null_fd);
    return true;
}

void close_other_descriptors(int descriptor_limit)
{
    if (close_range(3, ~0U, 0) == 0)
        return;
    for (int fd = 3; fd < descriptor_limit; fd++)
        close(fd);
}

int descriptor_limit()
{
    struct rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > 1048576)
        return 1048576;
    return static_cast<int>(limit.rlim_cur);
}

} // namespace

bool prepare_agent_launch(const GuardianOptions &options, AgentLaunch *launch)
{
    if (!format_into(launch->socket_path, sizeof launch->socket_path, "%s/%s", options.folder,
                     tidewell::kAgentSocketName))
        return false;
    char **arg = launch->argv;
    *arg++ = kArgument0;
    *arg++ = kForeground;
    *arg++ = kAddress;
    *arg++ = launch->socket_path;
    *arg++ = kLifetime;
    *arg++ = options.unlimited_lifetime ? kNoLifetime : kDefaultLifetime;
    *arg = nullptr;

    char **entry = launch->envp;
    *entry++ = kPathEntry;
    if (options.native_confirmation) {
        char own_path[PATH_MAX];
        if (realpath("/proc/self/exe", own_path) == nullptr)
            return false;
        if (!format_into(launch->askpass_entry, sizeof launch->askpass_entry, "SSH_ASKPASS=%s", own_path))
            return false;
        if (!format_into(launch->confirm_root_entry, sizeof launch->confirm_root_entry,
                         "TIDEWELL_AGENT_CONFIRM_ROOT=%s", options.folder))
            return false;
        *entry++ = launch->askpass_entry;
        *entry++ = kAskpassRequireEntry;
        *entry++ = launch->confirm_root_entry;
    }
    *entry = nullptr;
    return true;
}

pid_t start_agent(const AgentLaunch &launch)
{
    int limit = descriptor_limit();
    pid_t guardian = getpid();
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    if (!bind_to_guardian(guardian))
        _exit(kChildSetUpFailed);
    reset_stop_signals();
    if (!null_standard_streams())
        _exit(kChildSetUpFailed);
    close_other_descriptors(limit);
    execve(TIDEWELL_AGENT_PROGRAM, launch.argv, launch.envp);
    _exit(kChildExecFailed);
}

} // namespace guardian
