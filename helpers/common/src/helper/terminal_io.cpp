/*
 * Terminal modes and size of the helper's standard input (terminal_io.h).
 */
#include "helper/terminal_io.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace helper {

void makeNonBlocking(int fd)
{
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

TerminalModes::TerminalModes()
{
    termios modes{};
    if (::tcgetattr(STDIN_FILENO, &modes) == 0) {
        saved_ = modes;
        ::cfmakeraw(&modes);
        modes.c_cc[VMIN] = 1;
        modes.c_cc[VTIME] = 0;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    }
    makeNonBlocking(STDIN_FILENO);
    makeNonBlocking(STDOUT_FILENO);
}

TerminalModes::~TerminalModes()
{
    if (saved_)
        ::tcsetattr(STDIN_FILENO, TCSADRAIN, &*saved_);
}

WindowSize windowSize()
{
    winsize ws{};
    if (::ioctl(STDIN_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0)
        return WindowSize{};
    return WindowSize{ws.ws_col, ws.ws_row, ws.ws_xpixel, ws.ws_ypixel};
}

} // namespace helper
