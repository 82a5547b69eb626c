/*
 * The full-screen notices (full_screen_transition.h): normal -> entering -> full screen and
 * back through exiting; a failed change returns to where it started.
 */
#include "app/window/full_screen_transition.h"

namespace app {

using Notices = FullScreenTransition::Notices;

Notices FullScreenTransition::request(bool enter)
{
    if (enter && state_ == State::normal) {
        state_ = State::entering;
        return {Notice::willEnter};
    }
    if (!enter && state_ == State::fullScreen) {
        state_ = State::exiting;
        return {Notice::willExit};
    }
    return {};
}

Notices FullScreenTransition::reached(bool fullScreen)
{
    switch (state_) {
    case State::normal:
        if (!fullScreen)
            return {};
        state_ = State::fullScreen;
        return {Notice::willEnter, Notice::didEnter};
    case State::entering:
        if (!fullScreen)
            return {};
        state_ = State::fullScreen;
        return {Notice::didEnter};
    case State::fullScreen:
        if (fullScreen)
            return {};
        state_ = State::normal;
        return {Notice::willExit, Notice::didExit};
    case State::exiting:
        if (fullScreen)
            return {};
        state_ = State::normal;
        return {Notice::didExit};
    }
    return {};
}

Notices FullScreenTransition::settle()
{
    switch (state_) {
    case State::entering: state_ = State::normal; return {Notice::didFailToEnter};
    case State::exiting: state_ = State::fullScreen; return {Notice::didFailToExit};
    case State::normal:
    case State::fullScreen: break;
    }
    return {};
}

} // namespace app
