/*
 * The wait for a window's ending helper (window_session_end.h).
 */
#include "app/verification/core/window_session_end.h"

#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/window/terminal_window_controller.h"

namespace app::verification {

Task<> waitForWindowSessionEnd(const TerminalWindowController &controller, BoundedWait wait)
{
    const std::function<bool()> ended = [&controller] {
        const TerminalSession &session = controller.workspace().session();
        return !session.isRunning() && !session.hasChildProcess();
    };
    Task<bool> waiting = waitBounded(wait, ended);
    co_await waiting;
}

} // namespace app::verification
