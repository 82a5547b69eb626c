/*
 * The "dock-bell-ui" snapshot suite: the Terminal/Bell page for each bell sound with the
 * taskbar-attention option off and on, light then dark, the configuration window's frame
 * unchanged. Only the draft changes: nothing is saved and no session is opened.
 */
#include "app/application/app_model.h"
#include "app/verification/core/draft_state_captures.h"
#include "app/verification/core/suite_entries.h"

namespace app::verification {

Task<> dockBellSnapshots(AppModel &model, const std::string &directory, bool)
{
    std::vector<DraftState> states;
    for (const int beep : {0, 1})
        for (const bool attention : {false, true}) {
            kit::ConnectionProfile draft = model.draft();
            kit::TerminalOptions options = draft.terminalOptions();
            options.setValue(kit::TerminalValue::beep, beep);
            options.dockBounceOnBell = attention;
            draft.setTerminalOptions(options);
            states.push_back(
                {std::to_string(beep) + (attention ? "-enabled" : "-disabled"), std::move(draft)});
        }
    co_await draftStateSnapshots(model, directory, std::move(states),
                                 {"Terminal/Bell", "dock-bell-sound-",
                                  "Taskbar bell control resized Configuration",
                                  "PASS read-only bell appearances preserve Configuration; no physical "
                                  "taskbar/active interaction certification"});
}

} // namespace app::verification
