/*
 * The helper's terminal output in process, on a pipe that stands for the terminal: a line of the
 * helper's own starts a new line only where the text before it left the cursor mid-line, and
 * what a cancelled command queued since its mark goes unwritten, but for the rest of a line the
 * terminal has taken part of.
 */
#include "helper/event_loop.h"
#include "helper/terminal_output.h"
#include "support/terminal_pipe.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace {
namespace terminallines {

using helper::EventLoop;
using helper::TerminalOutput;
using trelktest::TerminalPipe;

// Reads the pipe while the loop writes it, until the queue is empty.
std::string readAll(EventLoop &loop, TerminalOutput &terminal, int reader)
{
    std::string out;
    char buffer[65536];
    const helper::Registration reading = loop.watch(reader, POLLIN, [&](short) {
        const ssize_t n = read(reader, buffer, sizeof buffer);
        if (n > 0)
            out.append(buffer, static_cast<std::size_t>(n));
    });
    const helper::Registration guard = loop.after(std::chrono::seconds(60), [&loop] { loop.stop(1); });
    loop.runUntil([&] { return terminal.empty(); });
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) // what the last write left
        out.append(buffer, static_cast<std::size_t>(n));
    return out;
}

// A line of its own after the helper's own line, after its prompt, and after received bytes.
TEST(HelperTerminalOutputLines, ALineOfItsOwnStartsANewLineOnlyWhereOneIsNeeded)
{
    const struct {
        const char *before;
        bool received;
        const char *expected;
    } cases[] = {
        {"a line\r\n", false, "a line\r\nthe end\r\n"},
        {"prompt> ", false, "prompt> \r\nthe end\r\n"},
        {"received\r\n", true, "received\r\n\r\nthe end\r\n"}, // where the peer left the cursor is unknown
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before);
        EventLoop loop;
        TerminalPipe pipe;
        fcntl(pipe.fds[0], F_SETFL, O_NONBLOCK);
        TerminalOutput terminal(loop, pipe.fds[1]);
        if (c.received)
            terminal.deliver(c.before);
        else
            terminal.show(c.before);
        helper::writeLineToTerminal("the end");
        EXPECT_EQ(readAll(loop, terminal, pipe.fds[0]), c.expected);
    }
}

// Lines queued since a mark while the terminal takes little: dropped from the mark when none of
// them was written, else after the line the terminal is taking; the next line of its own follows
// without a blank line, or after a line end where the mark stood mid-line.
TEST(HelperTerminalOutputLines, WhatWasQueuedSinceAMarkGoesButTheLineUnderWay)
{
    const std::string line = std::string(99, 'n') + "\r\n";
    std::string lines;
    for (int i = 0; i < 1000; i++)
        lines += line;
    for (bool fillerFirst : {false, true}) {
        SCOPED_TRACE(fillerFirst ? "the mark behind unwritten text mid-line" : "the lines partly written");
        EventLoop loop;
        TerminalPipe pipe;
        fcntl(pipe.fds[0], F_SETFL, O_NONBLOCK);
        TerminalOutput terminal(loop, pipe.fds[1]);
        const std::string filler = fillerFirst ? std::string(8192, 'f') : "listing\r\n";
        terminal.show(filler);
        const TerminalOutput::Mark mark = terminal.mark();
        terminal.show(lines);
        terminal.dropSince(mark);
        helper::writeLineToTerminal("cancelled");
        const std::string out = readAll(loop, terminal, pipe.fds[0]);
        ASSERT_TRUE(out.starts_with(filler)) << out.substr(0, 200);
        if (fillerFirst) {
            EXPECT_EQ(out.substr(filler.size()), "\r\ncancelled\r\n");
            continue;
        }
        const std::string written = out.substr(filler.size(), out.size() - filler.size() - 11);
        EXPECT_FALSE(written.empty()) << "no line under way when the queue was cut";
        EXPECT_LT(written.size(), lines.size() / 2);
        EXPECT_TRUE(lines.starts_with(written) && written.size() % line.size() == 0)
            << written.size() << " bytes of whole lines expected";
        EXPECT_TRUE(out.ends_with("n\r\ncancelled\r\n")) << out.substr(out.size() - 40);
    }
}

} // namespace terminallines
} // namespace
