/*
 * TerminalSession::eventLogPreview (terminal_session.h): the sample a picture of the event-log
 * window shows, one of each kind of line a connection leaves there.
 */
#include "app/session/terminal_session.h"

#include <array>
#include <string_view>

namespace app {

namespace {

constexpr std::array<std::string_view, 6> previewEvents{
    "Event Log preview \u2014 sample connection events",
    "Session opened",
    "Preview: SSH key exchange completed",
    "Preview: Access granted",
    "Event channel error: preview diagnostic for an invalid frame",
    "Session ended",
};

} // namespace

void TerminalSession::eventLogPreview()
{
    for (const std::string_view message : previewEvents)
        appendEvent(message);
}

} // namespace app
