/*
 * The title-query policy (title_query_policy.h).
 */
#include "app/verification/terminalinput/title_query_policy.h"

#include "app/application/app_model.h"

namespace app::verification {

std::int64_t titlePolicy(const kit::TerminalOptions &options)
{
    return options.value(kit::TerminalValue::remote_qtitle_action);
}

kit::TerminalOptions withTitlePolicy(kit::TerminalOptions options, std::int64_t policy)
{
    options.setValue(kit::TerminalValue::remote_qtitle_action, policy);
    return options;
}

void setDraftTitlePolicy(AppModel &model, std::int64_t policy)
{
    model.updateDraft([policy](kit::ConnectionProfile &draft) {
        draft.setTerminalOptions(withTitlePolicy(draft.terminalOptions(), policy));
    });
}

} // namespace app::verification
