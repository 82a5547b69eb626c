/*
 * The Cancel phase the algorithm-order scenarios share: a profile whose order raises a warning
 * sheet is launched, the sheet is answered Cancel, and the session must then end before its
 * remote command printed the marker. Each scenario passes its own sentences and says how much of
 * the sheet it checks and whether the trust file is watched.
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

struct CancelledWarning {
    std::string launchFailed;
    // No sheet within warningSheetWait, or one that `pending` refuses.
    std::string missing;
    // The session still runs after 300 polls of 20 ms, printed the marker, or (when watched) left
    // a trust file.
    std::string continued;
    // What must stand beside the sheet before Cancel is pressed; none: the sheet alone.
    bool (*pending)(TerminalWindowController &) = nullptr;
    bool trustWatched = false;
};

// Answers the launched window, its session ended.
Task<TerminalWindowController *> cancelWarnedLaunch(AppModel &model, kit::ConnectionProfile warned,
                                                    std::string marker, CancelledWarning sentences,
                                                    WaitSleep sleep = {});

} // namespace app::verification
