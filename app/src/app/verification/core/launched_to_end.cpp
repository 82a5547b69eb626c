/*
 * launchedToEnd (launched_to_end.h).
 */
#include "app/verification/core/launched_to_end.h"

#include "app/application/app_model.h"
#include "app/verification/core/launched_window.h"
#include "app/verification/core/ssh_session_wait.h"

namespace app::verification {

Task<TerminalWindowController *> launchedToEnd(AppModel &model, kit::ConnectionProfile profile,
                                               std::string marker, std::string failed, WaitSleep sleep)
{
    TerminalWindowController &window = launchedWindow(model, model.connect(profile, nullptr), failed);
    Task<> ended = sshSessionWait(window, std::move(marker), true, std::move(sleep));
    co_await ended;
    co_return &window;
}

} // namespace app::verification
