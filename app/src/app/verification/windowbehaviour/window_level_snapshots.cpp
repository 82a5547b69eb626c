/*
 * The "window-level-ui" snapshot suite: the Window/Behaviour page with "Keep window on top" off
 * and on, light then dark, the configuration window's frame unchanged. Only the draft changes:
 * nothing is saved and no terminal is opened.
 */
#include "app/application/app_model.h"
#include "app/verification/core/draft_state_captures.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/windowbehaviour/window_level_run.h"

namespace app::verification {

Task<> windowLevelSnapshots(AppModel &model, const std::string &directory, bool)
{
    std::vector<DraftState> states;
    for (const bool onTop : {false, true}) {
        kit::ConnectionProfile draft = model.draft();
        changeTerminal(draft, keepOnTop(onTop));
        states.push_back({onTop ? "enabled" : "disabled", std::move(draft)});
    }
    co_await draftStateSnapshots(
        model, directory, std::move(states),
        {"Window/Behaviour", "window-top-", "Window-level control resized Configuration",
         "PASS read-only Window Behaviour appearances preserve fixed Configuration; no "
         "active interaction certification"});
}

} // namespace app::verification
