/*
 * The helper's terminal output in process, on a pipe that stands for the terminal: the helper's
 * own lines join the queue and hold their sources only once the queue is full and their
 * allowance is spent, and the fatal line at the end still arrives, on a line of its own, when the
 * output before it is given up.
 */
#include "helper/event_loop.h"
#include "helper/helper_exit.h"
#include "helper/terminal_output.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <utility>

namespace {

using helper::EventLoop;
using helper::TerminalOutput;

// A pipe whose write end is the terminal, holding as little as the system allows.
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
    void closeTerminal() { close(std::exchange(fds[1], -1)); }
};

// What the reader end holds now, taken without waiting.
std::string takeAvailable(int fd)
{
    std::string text;
    char buffer[65536];
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

TEST(HelperTerminalOutput, ShownLinesHoldTheirSourcesOnlyPastTheAllowanceOfAFullQueue)
{
    EventLoop loop;
    TerminalPipe pipe;
    TerminalOutput terminal(loop, pipe.fds[1]);
    const std::string line = std::string(999, 'l') + "\n";
    std::string expected;
    auto showLine = [&] {
        helper::writeToTerminal(line); // the live output takes it
        expected += line;
    };

    // Lines into a queue below its mark never hold, however many.
    for (int i = 0; i < 100; i++)
        showLine();
    EXPECT_FALSE(terminal.full());
    EXPECT_FALSE(terminal.linesHeld());

    const std::string received(helper::OutputQueue::highWater, 'r');
    terminal.deliver(received);
    expected += received;
    ASSERT_TRUE(terminal.full());
    std::size_t shownWhileFull = 0;
    for (; !terminal.linesHeld() && shownWhileFull < 2 * TerminalOutput::shownAllowance;
         shownWhileFull += line.size())
        showLine();
    EXPECT_GE(shownWhileFull, TerminalOutput::shownAllowance);
    EXPECT_LT(shownWhileFull, TerminalOutput::shownAllowance + line.size());

    // The loop writes as the terminal is read; the hold ends with the full queue.
    std::string out;
    loop.watch(pipe.fds[0], POLLIN, [&](short) { out += takeAvailable(pipe.fds[0]); });
    loop.after(std::chrono::seconds(60), [&loop] { loop.stop(1); });
    ASSERT_NO_THROW(loop.runUntil([&] { return terminal.empty(); }));
    out += takeAvailable(pipe.fds[0]);
    EXPECT_FALSE(terminal.linesHeld());
    EXPECT_FALSE(terminal.full());
    EXPECT_TRUE(out == expected) << out.size() << " bytes of " << expected.size();
}

TEST(HelperTerminalOutput, TheFatalLineArrivesOnALineOfItsOwnWhenTheOutputBeforeItIsGivenUp)
{
    EventLoop loop;
    TerminalPipe pipe;
    TerminalOutput terminal(loop, pipe.fds[1]);
    const std::string queued = "a line cut short " + std::string(1 << 20, 'q');
    terminal.deliver(queued);
    ASSERT_FALSE(terminal.empty());

    std::string out;
    std::thread reader([&] {
        char buffer[4096];
        for (ssize_t n; (n = read(pipe.fds[0], buffer, sizeof buffer)) > 0;)
            out.append(buffer, static_cast<std::size_t>(n));
    });
    // No time for the queue: it is given up, the fatal line is not.
    terminal.endWithFatalError("the reason", std::chrono::milliseconds(0));
    pipe.closeTerminal();
    reader.join();

    const std::string fatal = helper::fatalErrorLine("the reason");
    ASSERT_TRUE(out.ends_with(fatal))
        << out.size() << " bytes, ending \"" << out.substr(out.size() - std::min<std::size_t>(out.size(), 80))
        << "\"";
    const std::string before = out.substr(0, out.size() - fatal.size());
    EXPECT_TRUE(queued.starts_with(before)) << before.size() << " bytes before the fatal line";
    EXPECT_TRUE(fatal.starts_with("\r\n"));
    EXPECT_TRUE(terminal.empty());
}

} // namespace
