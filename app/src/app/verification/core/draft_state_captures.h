/*
 * The configuration window held on one page while a row of drafts is shown in turn, each
 * captured in the light and then the dark appearance with the window's frame unchanged: what a
 * policy scenario shows of the states its setting can take, also as a whole snapshot suite.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

#include "kit/records/connection_profile.h"

#include <string>
#include <string_view>
#include <vector>

namespace app {
class AppModel;
}

namespace app::verification {

struct DraftState {
    std::string name; // the images are "<prefix><name>-<appearance>.png"
    kit::ConnectionProfile draft;
};

// Each thrown as a ProfileError.
struct DraftStateRefusals {
    std::string_view missingWindow;
    // Any capture left the window with another frame than it had before the first.
    std::string_view resized;
};

// The configuration window shown with the draft kept and `category` set; then for each state in
// order: the draft set, and for light then dark the appearance set, the window captured (focused
// first when `requireFocus`, which then ends the run without focus) and its frame compared, so a
// change fails right after the capture that made it. The dark appearance stays.
Task<> captureDraftStates(AppModel &model, std::string directory, std::string category, std::string prefix,
                          std::vector<DraftState> states, DraftStateRefusals refusals,
                          bool requireFocus = false, WaitSleep sleep = {});

// A snapshot suite that shows nothing but its drafts' states on one page.
struct DraftStateSuite {
    std::string category;
    std::string prefix;
    // Refused for a missing window and for a changed frame alike.
    std::string_view resized;
    std::string passLine;
};
// Its whole run: the folder made, the states captured as above, the PASS line, then "SNAPSHOT
// done <directory>" and status 0; a refusal ends it through the snapshot failure exit.
Task<> draftStateSnapshots(AppModel &model, std::string directory, std::vector<DraftState> states,
                           DraftStateSuite suite);

} // namespace app::verification
