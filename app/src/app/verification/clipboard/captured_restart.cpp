/*
 * The captured-Restart step (captured_restart.h).
 */
#include "app/verification/clipboard/captured_restart.h"

#include "app/application/app_model.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/require.h"

namespace app::verification {

Task<TerminalSession *> restartCaptured(AppModel &model, QPointer<TerminalSession> live, SessionEnd awaitEnd,
                                        std::function<bool(const TerminalSession &)> holds,
                                        std::string failure)
{
    live->stop();
    Task<> stopped = awaitEnd(*live);
    co_await stopped;
    model.reconnect();
    TerminalSession *restarted = model.session();
    require(restarted && restarted != live.data() && holds(*restarted), failure);
    restarted->stop();
    Task<> restartStopped = awaitEnd(*restarted);
    co_await restartStopped;
    co_return restarted;
}

} // namespace app::verification
