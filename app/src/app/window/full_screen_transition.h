/*
 * FullScreenTransition: the will/did notices of a window's full-screen changes, which Qt does
 * not give. Our own requests announce themselves first; the window states the platform reports
 * then end them, and a request that changed nothing fails. A change the window manager makes on
 * its own gets both notices at once. TerminalHostWindow drives it and passes the notices on.
 */
#pragma once

#include <vector>

namespace app {

class FullScreenTransition {
public:
    enum class State { normal, entering, fullScreen, exiting };
    enum class Notice { willEnter, willExit, didEnter, didExit, didFailToEnter, didFailToExit };
    using Notices = std::vector<Notice>;

    State state() const { return state_; }
    bool isChanging() const { return state_ == State::entering || state_ == State::exiting; }

    // Our request to enter (true) or leave full screen; nothing while a change runs or when the
    // window is already there.
    Notices request(bool enter);
    // The window's full-screen state as the platform now reports it.
    Notices reached(bool fullScreen);
    // The request has been handed to the platform: a change still running did not happen.
    Notices settle();

private:
    State state_ = State::normal;
};

} // namespace app
