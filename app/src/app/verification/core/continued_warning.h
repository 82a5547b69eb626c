/*
 * The warning phase the algorithm-order scenarios share: a profile whose order puts every
 * algorithm below the warn marker is launched, its weak-algorithm sheet is checked and captured
 * in both appearances, each warning is answered Continue Once, and the session must then finish
 * with the launched record unchanged and no host-key trust written. Each scenario passes its own
 * file stem, marker and sentences.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

#include "kit/records/connection_profile.h"

#include <string>

namespace app {
class AppModel;
}

namespace app::verification {

struct ContinuedWarning {
    // The pictures are directory/<stem>-light.png and -dark.png.
    std::string stem;
    // The remote command's last line.
    std::string marker;
    // No sheet, not a weak-algorithm one, or not Cancel then Continue Once.
    std::string missing;
    // The answer loop's (continueEachWarningOnce).
    std::string unexpectedKind;
    std::string noneAnswered;
    // The record differs from `warned`, or a trust file exists.
    std::string changed;
    // Of the two pictures of the window carrying the sheet.
    bool requireFocus = true;
};

// Throws kit::ProfileError("Warning launch failed") when the launch leaves no current window,
// and the sentences above.
Task<> continueWarnedOrderOnce(AppModel &model, kit::ConnectionProfile warned, std::string directory,
                               ContinuedWarning sentences, WaitSleep sleep = {});

} // namespace app::verification
