/*
 * The helper's terminal output in process, on a pipe that stands for the terminal: the helper's
 * own lines join the queue and hold their sources only once the queue is full and their
 * allowance is spent; the end's drain writes everything, however long the reader pauses, and
 * only the reader's hang-up or a signal ends it at once.
 */
#include "helper/event_loop.h"
#include "helper/helper_exit.h"
#include "helper/terminal_output.h"
#include "support/terminal_pipe.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace {

using helper::EventLoop;
using helper::TerminalOutput;
using trelktest::TerminalPipe;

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
    const helper::Registration reader =
        loop.watch(pipe.fds[0], POLLIN, [&](short) { out += takeAvailable(pipe.fds[0]); });
    const helper::Registration guard = loop.after(std::chrono::seconds(60), [&loop] { loop.stop(1); });
    ASSERT_NO_THROW(loop.runUntil([&] { return terminal.empty(); }));
    out += takeAvailable(pipe.fds[0]);
    EXPECT_FALSE(terminal.linesHeld());
    EXPECT_FALSE(terminal.full());
    EXPECT_TRUE(out == expected) << out.size() << " bytes of " << expected.size();
}

// The end's drain with 1 MiB queued and a fatal line behind it, and a reader that pauses, as a
// busy terminal does: for seconds, then reads everything or hangs up after a little; or until
// the drain has ended, which a signal does at once.
TEST(HelperTerminalOutput, TheEndsDrainWritesEverythingUnlessTheReaderHangsUpOrASignalStopsIt)
{
    enum class Reader { readsLate, hangsUp, readsOnceEnded };
    struct Case {
        const char *what;
        Reader reader;
        std::optional<int> stoppedWith; // the HelperExit status the drain ends with, if any
    } cases[] = {
        {"a reader that pauses, then reads everything", Reader::readsLate, std::nullopt},
        {"a reader that hangs up after a little", Reader::hangsUp, std::nullopt},
        {"a signal while nothing is read", Reader::readsOnceEnded, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EventLoop loop;
        TerminalPipe pipe;
        TerminalOutput terminal(loop, pipe.fds[1]);
        const std::string queued = "the first line\r\n" + std::string(1 << 20, 'q');
        const std::string fatal = "\r\n" + helper::fatalErrorLine("the reason") + "\r\n";
        terminal.deliver(queued);
        terminal.showLine(helper::fatalErrorLine("the reason"));
        ASSERT_FALSE(terminal.empty());

        std::promise<void> drained;
        std::shared_future<void> drainEnded = drained.get_future().share();
        std::string out;
        std::thread reader([&] {
            drainEnded.wait_for(c.reader == Reader::readsOnceEnded ? std::chrono::seconds(60)
                                                                   : std::chrono::seconds(3));
            char buffer[4096];
            for (ssize_t n; (n = read(pipe.fds[0], buffer, sizeof buffer)) > 0;) {
                out.append(buffer, static_cast<std::size_t>(n));
                if (c.reader == Reader::hangsUp && out.size() >= 64 * 1024) {
                    close(std::exchange(pipe.fds[0], -1));
                    return;
                }
            }
        });
        helper::Registration stopping, signalling;
        if (c.reader == Reader::readsOnceEnded) {
            stopping = loop.onSignal(SIGUSR1, [&loop] { loop.stop(1); });
            signalling = loop.after(std::chrono::milliseconds(100), [] { kill(getpid(), SIGUSR1); });
        }
        // Nothing else ends a drain that goes on where it should have ended.
        const helper::Registration guard = loop.after(std::chrono::seconds(60), [&loop] { loop.stop(2); });
        std::optional<int> stopped;
        try {
            terminal.drain();
        } catch (const helper::HelperExit &exit) {
            stopped = exit.status;
        }
        drained.set_value();
        pipe.closeTerminal();
        reader.join();

        EXPECT_EQ(stopped, c.stoppedWith);
        EXPECT_EQ(terminal.empty(), !c.stoppedWith) << "the rest is given up only with the helper";
        EXPECT_EQ(terminal.failed(), c.reader == Reader::hangsUp);
        const std::string everything = queued + fatal;
        if (c.reader == Reader::readsLate) {
            EXPECT_TRUE(out == everything) << out.size() << " bytes of " << everything.size();
            // On a line of its own, whatever the line before it left.
            EXPECT_TRUE(out.ends_with("qqqq\r\nFATAL ERROR: the reason\r\n"))
                << out.substr(out.size() - std::min<std::size_t>(out.size(), 40));
        } else {
            EXPECT_TRUE(everything.starts_with(out)) << out.size() << " bytes, not what was queued";
            EXPECT_FALSE(out.empty()) << "the terminal was given nothing";
            EXPECT_LT(out.size(), queued.size());
        }
    }
}

} // namespace
