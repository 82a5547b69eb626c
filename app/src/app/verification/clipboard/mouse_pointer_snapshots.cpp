/*
 * The "mouse-pointer-ui" snapshot suite: the Window/Appearance page with "Hide mouse pointer when
 * typing" off and then on, each light then dark, the configuration window's frame unchanged. No
 * session is started: the captures show the page, the pointer suites check the typing.
 */
#include "app/application/app_model.h"
#include "app/verification/core/draft_state_captures.h"
#include "app/verification/core/suite_entries.h"

#include <utility>

namespace app::verification {

Task<> mousePointerSnapshots(AppModel &model, const std::string &directory, bool)
{
    std::vector<DraftState> states;
    for (const auto &[name, on] : {std::pair{"disabled", false}, std::pair{"enabled", true}}) {
        kit::ConnectionProfile draft = model.draft();
        kit::TerminalOptions options = draft.terminalOptions();
        options.hideMousePointerWhileTyping = on;
        draft.setTerminalOptions(options);
        states.push_back({name, std::move(draft)});
    }
    co_await draftStateSnapshots(model, directory, std::move(states),
                                 {"Window/Appearance", "pointer-", "Pointer checkbox resized Configuration",
                                  "PASS pointer UI-only enabled/disabled appearances preserve Configuration; "
                                  "read-only captures do not certify active interaction"});
}

} // namespace app::verification
