/*
 * The Cancel phase the algorithm-order scenarios share: a profile whose order raises a warning
 * sheet is launched, the sheet is answered Cancel, and the session must then end before its
 * remote command printed the marker. Each scenario passes its own sentences and says how much of
 * the sheet it checks and whether the trust file is watched; the launch and its judged sheet
 * serve a scenario that answers otherwise too.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

#include "kit/records/connection_profile.h"

#include <string>

namespace app {
class AppModel;
class TerminalWindowController;
} // namespace app

namespace app::verification {

// How a launch that must raise a warning sheet is judged.
struct WarnedLaunch {
    std::string launchFailed;
    // No sheet within warningSheetWait, or one that `pending` refuses.
    std::string missing;
    // What must stand beside the sheet before it is answered; none: the sheet alone.
    bool (*pending)(TerminalWindowController &) = nullptr;
};

// `warned` launched as a new window and its sheet awaited and judged; answers the window.
Task<TerminalWindowController *> warnedLaunch(AppModel &model, kit::ConnectionProfile warned,
                                              WarnedLaunch judged, WaitSleep sleep = {});

struct CancelledWarning {
    WarnedLaunch launch;
    // The session still runs after 300 polls of 20 ms, printed the marker, or (when watched) left
    // a trust file.
    std::string continued;
    bool trustWatched = false;
};

// warnedLaunch, then Cancel and the end; answers the window, its session ended.
Task<TerminalWindowController *> cancelWarnedLaunch(AppModel &model, kit::ConnectionProfile warned,
                                                    std::string marker, CancelledWarning sentences,
                                                    WaitSleep sleep = {});

} // namespace app::verification
