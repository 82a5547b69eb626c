/*
 * Exit statuses through kx_process_poll (exit codes, signals, refused pids that would wait for
 * someone else's child) and stopping a child with kx_process_stop.
 */
#include <tidewell/kx.h>

#include "child_harness.h"

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using ChildProcessPollTest = ChildProcessTest;

int spawnShell(const char *script, int *pid)
{
    StringVector argv = {"/bin/sh", "-c", script};
    StringVector env = {"PATH=/usr/bin:/bin"};
    return kx_pty_spawn("/bin/sh", argv.get(), env.get(), 80, 24, pid);
}

/* Waits (without reaping) until the child has become a zombie. */
void waitUntilExited(int pid)
{
    siginfo_t info = {};
    ASSERT_EQ(waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT), 0);
}

TEST_F(ChildProcessPollTest, StatusIsTheExitCodeOr128PlusTheSignal)
{
    struct Case {
        const char *script;
        int status;
    };
    const Case cases[] = {
        {"exit 0", 0},
        {"exit 3", 3},
        {"exit 255", 255},
        {"kill -TERM $$", 128 + SIGTERM},
        {"kill -KILL $$", 128 + SIGKILL},
    };
    for (const Case &c : cases) {
        int pid = -1;
        const int master = spawnShell(c.script, &pid);
        ASSERT_GE(master, 0);
        EXPECT_EQ(collectUntilExit(master, pid).status, c.status) << c.script;
        close(master);
    }
}

TEST_F(ChildProcessPollTest, RunningChildPollsZeroAndStopEndsItWithHangup)
{
    int pid = -1;
    const int master = spawnShell("sleep 30", &pid);
    ASSERT_GE(master, 0);
    int status = -2;
    EXPECT_EQ(kx_process_poll(pid, &status), 0);
    EXPECT_EQ(status, -2);
    EXPECT_EQ(kx_process_stop(pid), 0);
    EXPECT_EQ(collectUntilExit(master, pid).status, 128 + SIGHUP);
    close(master);
}

TEST_F(ChildProcessPollTest, StopWithoutAPidSendsNothing)
{
    EXPECT_EQ(kx_process_stop(0), 0);
    EXPECT_EQ(kx_process_stop(-5), -5);
}

TEST_F(ChildProcessPollTest, PidsThatAreNotOneChildAreRefusedWithoutReapingAnyone)
{
    int pid = -1;
    const int master = spawnShell("exit 3", &pid);
    ASSERT_GE(master, 0);
    waitUntilExited(pid);
    for (int bad : {0, -1, -pid}) {
        int status = 0;
        errno = 0;
        EXPECT_EQ(kx_process_poll(bad, &status), 1);
        EXPECT_EQ(status, -1);
        EXPECT_EQ(errno, EINVAL);
    }
    int status = 0;
    EXPECT_EQ(kx_process_poll(pid, &status), 1) << "a refused poll reaped the child";
    EXPECT_EQ(status, 3);
    // Once reaped, or for a process that is not ours, waiting fails.
    EXPECT_EQ(kx_process_poll(pid, &status), 1);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(kx_process_poll(1, &status), 1);
    EXPECT_EQ(status, -1);
    close(master);
}

} // namespace
