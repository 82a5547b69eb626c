/*
 * The event channel's socket pair: flags on each end, numbers kept clear of the standard
 * descriptors, and writes to a closed peer failing with EPIPE rather than a signal.
 */
#include <tidewell/kx.h>

#include "child_harness.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using EventChannelTest = ChildProcessTest;

TEST_F(EventChannelTest, EndsAreConnectedWithTheirFlags)
{
    int fds[2];
    ASSERT_EQ(kx_event_channel(fds), 0);
    for (int fd : fds) {
        EXPECT_GE(fd, 3);
        EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
    }
    EXPECT_TRUE(fcntl(fds[0], F_GETFL) & O_NONBLOCK);
    EXPECT_FALSE(fcntl(fds[1], F_GETFL) & O_NONBLOCK);

    char byte;
    EXPECT_EQ(read(fds[0], &byte, 1), -1);
    EXPECT_EQ(errno, EAGAIN);
    ASSERT_EQ(write(fds[1], "a", 1), 1);
    ASSERT_EQ(write(fds[0], "b", 1), 1);
    EXPECT_EQ(read(fds[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'a');
    EXPECT_EQ(read(fds[1], &byte, 1), 1);
    EXPECT_EQ(byte, 'b');

    close(fds[1]);
    EXPECT_EQ(write(fds[0], "c", 1), -1) << "a write to a closed peer must not kill us";
    EXPECT_EQ(errno, EPIPE);
    close(fds[0]);
}

TEST_F(EventChannelTest, EndsStayAboveTheStandardDescriptorsWhenTheseAreFree)
{
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(0);
        close(1);
        close(2);
        int fds[2];
        const bool ok = kx_event_channel(fds) == 0 && fds[0] >= 3 && fds[1] >= 3 && fcntl(0, F_GETFD) < 0 &&
                        fcntl(1, F_GETFD) < 0 && fcntl(2, F_GETFD) < 0 &&
                        (fcntl(fds[0], F_GETFD) & FD_CLOEXEC) && (fcntl(fds[1], F_GETFD) & FD_CLOEXEC);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
