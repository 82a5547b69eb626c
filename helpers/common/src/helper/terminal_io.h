/*
 * The helper's terminal: standard input and output, normally the session's pseudo-terminal.
 * Raw mode (no echo, no line editing, no signals, no output processing: the helper does its own
 * local echo and editing) is set on start and restored on exit, and the window size is read for
 * the protocols that report it. Standard input and output may also be pipes, where modes and
 * size do not apply.
 */
#pragma once

#include <optional>
#include <termios.h>

namespace helper {

struct WindowSize {
    int columns = 80;
    int rows = 24;
    int xPixels = 0;
    int yPixels = 0;
};

class TerminalModes {
public:
    // Puts standard input into raw mode when it is a terminal; both descriptors non-blocking.
    TerminalModes();
    ~TerminalModes(); // restores the saved modes
    TerminalModes(const TerminalModes &) = delete;
    TerminalModes &operator=(const TerminalModes &) = delete;

private:
    std::optional<termios> saved_;
};

// Sets O_NONBLOCK on the descriptor (on a terminal, for every descriptor of its open file).
void makeNonBlocking(int fd);

// The terminal's size, or 80 by 24 when standard input is no terminal.
WindowSize windowSize();

} // namespace helper
