/*
 * The draft's terminal options changed in place (draft_options.h).
 */
#include "app/verification/core/draft_options.h"

#include "app/application/app_model.h"

#include <utility>

namespace app::verification {

void changeTerminal(kit::ConnectionProfile &profile, const TerminalOptionsChange &change)
{
    kit::TerminalOptions options = profile.terminalOptions();
    change(options);
    profile.setTerminalOptions(std::move(options));
}

void updateDraftOptions(AppModel &model, const TerminalOptionsChange &change)
{
    model.updateDraft([&change](kit::ConnectionProfile &draft) { changeTerminal(draft, change); });
}

void setDraftControlShiftMode(AppModel &model, kit::ClipboardShortcutMode mode)
{
    updateDraftOptions(model,
                       [mode](kit::TerminalOptions &options) { options.controlShiftClipboardMode = mode; });
}

} // namespace app::verification
