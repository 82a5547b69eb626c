/*
 * A pipe that stands for the helper's terminal in process tests: the write end is the terminal,
 * holding as little as the system allows, so a test sees the output queue fill.
 */
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace trelktest {

struct TerminalPipe {
    int fds[2] = {-1, -1};

    TerminalPipe()
    {
        EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
        fcntl(fds[1], F_SETPIPE_SZ, 4096);
    }
    ~TerminalPipe()
    {
        for (int fd : fds)
            if (fd >= 0)
                close(fd);
    }
    TerminalPipe(const TerminalPipe &) = delete;
    TerminalPipe &operator=(const TerminalPipe &) = delete;
    void closeTerminal() { close(std::exchange(fds[1], -1)); }
};

} // namespace trelktest
