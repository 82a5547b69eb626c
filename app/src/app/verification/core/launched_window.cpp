/*
 * launchedWindow (launched_window.h).
 */
#include "app/verification/core/launched_window.h"

#include "app/application/app_model.h"
#include "app/verification/core/require.h"

namespace app::verification {

TerminalWindowController &launchedWindow(const AppModel &model, bool started, std::string_view failure)
{
    TerminalWindowController *window = model.terminalController();
    require(started && window, failure);
    return *window;
}

} // namespace app::verification
