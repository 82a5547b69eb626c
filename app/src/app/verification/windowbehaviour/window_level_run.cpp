/*
 * The window-level phases' shared reads and edit (window_level_run.h).
 */
#include "app/verification/windowbehaviour/window_level_run.h"

#include "app/window/terminal_host_window.h"
#include "app/window/window_level.h"

#include "kit/records/terminal_options.h"

namespace app::verification {

bool isFloating(QWidget *window) { return window && windowLevel(*window) == WindowLevel::floating; }

bool isNormal(QWidget *window) { return window && windowLevel(*window) == WindowLevel::normal; }

TerminalOptionsChange keepOnTop(bool on)
{
    return [on](kit::TerminalOptions &options) { options.keepWindowOnTop = on; };
}

void editDraftKeepOnTop(AppModel &model, bool on) { updateDraftOptions(model, keepOnTop(on)); }

} // namespace app::verification
