/*
 * TerminalOutput: the helper's terminal (standard output) from its first line to its last. What
 * a protocol received for the terminal and the helper's own text (prompts, shown lines,
 * progress, the fatal line) join one queue in the order they come; the event loop writes it as
 * the terminal takes it, so no write ever waits. While one lives, writeToTerminal queues there;
 * runWithEvents (event_client.h) makes the helper's one with its event loop.
 */
#pragma once

#include "helper/event_loop.h"
#include "helper/output_queue.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <unistd.h>

namespace helper {

class TerminalOutput {
public:
    // Shown text has no window that holds it back as received data has: this many bytes of it
    // may join a full queue (a line now and then while much output waits) before linesHeld().
    static constexpr std::size_t shownAllowance = 64 * 1024;

    // `fd` (the terminal) is made non-blocking and watched in the loop while bytes wait.
    explicit TerminalOutput(EventLoop &loop, int fd = STDOUT_FILENO);
    ~TerminalOutput();
    TerminalOutput(const TerminalOutput &) = delete;
    TerminalOutput &operator=(const TerminalOutput &) = delete;

    // Bytes received for the terminal; whoever delivers them stops reading while full().
    void deliver(std::string_view bytes);
    // The helper's own text, behind everything queued before it.
    void show(std::string_view text);

    // At the queue's high-water mark: received data waits (a protocol backend stops reading).
    bool full() const { return queue_.full(); }
    // The allowance of shown text past a full queue is spent: whatever makes such lines must not
    // be read until the terminal drains.
    bool linesHeld() const { return shownPastMark_ >= shownAllowance; }
    bool empty() const { return queue_.empty(); }
    // A write failed: nobody is left to read the terminal, so what waited and what comes is dropped.
    bool failed() const { return failed_; }

    // Runs after each write the loop makes, so the session can read again or end once empty.
    void onWritten(std::function<void()> handler) { written_ = std::move(handler); }

    // For the helper's last moments, outside the loop: writes what waits for at most `bound`,
    // then gives up what is left. True when everything went out.
    bool drain(std::chrono::milliseconds bound);
    // The fatal line behind everything queued, which drains for at most `bound`. When that gives
    // up, the line still has two seconds of its own, and its leading line end puts it on a line
    // of its own.
    void endWithFatalError(const std::string &sentence, std::chrono::milliseconds bound);

    // The one that lives now, or nullptr.
    static TerminalOutput *live() { return live_; }

private:
    void queue(std::string_view bytes);
    void write();
    void flushInLoop();
    void watchWhileWaiting();

    static TerminalOutput *live_;

    EventLoop &loop_;
    int fd_;
    OutputQueue queue_;
    std::size_t shownPastMark_ = 0; // bytes of shown text queued while the queue was full
    bool failed_ = false;
    bool watched_ = false;
    std::function<void()> written_;
};

// The helper's own text for the terminal: queued on the live TerminalOutput. Only before one
// exists (a command line refused before the event loop is made) is it written straight away,
// waiting at most two seconds for a full terminal.
void writeToTerminal(std::string_view text);

} // namespace helper
