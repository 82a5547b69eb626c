/*
 * TerminalOutput: the helper's terminal (standard output) from its first line to its last. What
 * a protocol received for the terminal and the helper's own text (prompts, shown lines,
 * progress, the fatal line) join one queue in the order they come; the event loop writes it as
 * the terminal takes it, so no write ever waits. runWithEvents (event_client.h) makes the
 * helper's one with its event loop and hands it to the event client; writeToTerminal queues
 * there too, as a process has one terminal. It knows whether its own text left the cursor at a
 * line's start, so a line of its own (showLine) begins a new line only where one is needed.
 */
#pragma once

#include "helper/event_loop.h"
#include "helper/output_queue.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <unistd.h>

namespace helper {

class TerminalOutput : private Registration::Owner {
public:
    // Shown text has no window that holds it back as received data has: this many bytes of it
    // may join a full queue (a line now and then while much output waits) before linesHeld().
    static constexpr std::size_t shownAllowance = 64 * 1024;

    // `fd` (the terminal) is made non-blocking and watched in the loop while bytes wait. One at
    // a time, in every build: a second throws std::logic_error.
    explicit TerminalOutput(EventLoop &loop, int fd = STDOUT_FILENO);
    ~TerminalOutput();
    TerminalOutput(const TerminalOutput &) = delete;
    TerminalOutput &operator=(const TerminalOutput &) = delete;

    // Bytes received for the terminal; whoever delivers them stops reading while full().
    void deliver(std::string_view bytes);
    // The helper's own text, behind everything queued before it. Its lines end with CR LF; where
    // the terminal adds the CR itself, they go out with the LF alone.
    void show(std::string_view text);
    // One line of the helper's own on a line of its own: after a line end, unless the helper's
    // own text or the terminal's echo left the cursor at a line's start (received bytes leave it
    // where nobody knows).
    void showLine(std::string_view line);
    // The terminal's own echo left the cursor at a line's start (a typed line's end) or not (the
    // "^C" of Ctrl-C).
    void echoed(bool lineEnded) { atLineStart_ = lineEnded; }
    // The terminal's output modes have changed (the console's canonical terminal): whether it
    // turns each LF into CR LF itself is read again.
    void modesChanged();

    // Where the queue stands now, so that what a cancelled command queued after it can go.
    struct Mark {
        std::uint64_t position;
        bool atLineStart;
    };
    Mark mark() const { return {queue_.position(), atLineStart_}; }
    // Drops what was queued since `mark` and is not written yet, but for the rest of a line the
    // terminal has taken part of.
    void dropSince(const Mark &mark);

    // At the queue's high-water mark: received data waits (a protocol backend stops reading).
    bool full() const { return queue_.full(); }
    // The allowance of shown text past a full queue is spent: whatever makes such lines must not
    // be read until the terminal drains.
    bool linesHeld() const { return shownPastMark_ >= shownAllowance; }
    bool empty() const { return queue_.empty(); }
    // A write failed: nobody is left to read the terminal, so what waited and what comes is dropped.
    bool failed() const { return failed_; }

    // Runs after each write the loop makes, so the session can read again or end once empty,
    // while its registration lasts. The newest acts.
    [[nodiscard]] Registration onWritten(std::function<void()> handler);

    // For the helper's end: runs the loop until everything queued is written, however long the
    // terminal takes to read it. A failed write (the terminal is gone) ends it at once; so does
    // a stopped loop (a signal), with HelperExit, once the terminal took what it takes at once.
    void drain();

private:
    void queue(std::string_view bytes);
    void write();
    void flushInLoop();
    void watchWhileWaiting();
    void release(std::uint64_t id) noexcept override;

    EventLoop &loop_;
    int fd_;
    OutputQueue queue_;
    std::size_t shownPastMark_ = 0; // bytes of shown text queued while the queue was full
    bool failed_ = false;
    bool atLineStart_ = false; // as far as the helper's own text tells: it may follow other output
    bool addsReturn_ = false; // the terminal writes LF as CR LF
    Registration watched_; // held while bytes wait
    NewestActs<std::monostate, std::function<void()>> written_;
    std::uint64_t nextWritten_ = 1;
};

// The helper's own text for the terminal: queued on the TerminalOutput that lives. Only before
// one exists (a command line refused before the event loop is made) is it written straight
// away, waiting for the terminal as long as it takes.
void writeToTerminal(std::string_view text);
// The same for one line on a line of its own (TerminalOutput::showLine); before a terminal output
// exists nothing is known of the line before, so a line end comes first.
void writeLineToTerminal(std::string_view line);

} // namespace helper
