/*
 * The quit-time stop: stop() on each session, polls of every child against one deadline, then
 * SIGKILL and a blocking wait for each survivor by its own pid.
 */
#include "app/session/session_shutdown.h"

#include "app/session/terminal_session.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace app {

namespace {

constexpr std::chrono::milliseconds pollInterval{10};

} // namespace

void stopAndReapSessions(std::span<TerminalSession *const> sessions, std::chrono::milliseconds grace)
{
    for (TerminalSession *session : sessions)
        session->stop();
    std::vector<TerminalSession *> waiting(sessions.begin(), sessions.end());
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (true) {
        std::erase_if(waiting, [](TerminalSession *session) { return session->reapEndedChild(); });
        if (waiting.empty() || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(pollInterval);
    }
    for (TerminalSession *session : waiting)
        session->killChild();
}

} // namespace app
