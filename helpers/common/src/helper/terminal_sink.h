/*
 * TerminalSink: where the helper's own lines for the terminal go while a session owns it (the
 * session's output queue, behind everything received before them). Without one they are written
 * straight to standard output (writeToTerminal).
 */
#pragma once

#include <string_view>

namespace helper {

class TerminalSink {
public:
    virtual ~TerminalSink() = default;
    // Queues the text behind what the terminal still has to show; never waits.
    virtual void show(std::string_view text) = 0;
    // True while the terminal takes no more such lines: whatever makes them stops reading.
    virtual bool full() const = 0;
};

} // namespace helper
