/*
 * How often a message stands in a session's event log, for the session tests that check a
 * refusal or an error is logged once.
 */
#pragma once

#include "app/session/terminal_session.h"

#include <algorithm>
#include <string>

namespace app_test {

inline long eventCount(const app::TerminalSession &session, const std::string &message)
{
    const auto &events = session.eventLog().events();
    return std::count_if(events.begin(), events.end(),
                         [&](const kit::SessionEvent &event) { return event.message == message; });
}

} // namespace app_test
