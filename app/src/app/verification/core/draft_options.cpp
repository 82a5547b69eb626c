/*
 * The draft's terminal options changed in place (draft_options.h).
 */
#include "app/verification/core/draft_options.h"

#include "app/application/app_model.h"

namespace app::verification {

void updateDraftOptions(AppModel &model, const std::function<void(kit::TerminalOptions &)> &change)
{
    model.updateDraft([&change](kit::ConnectionProfile &draft) {
        kit::TerminalOptions options = draft.terminalOptions();
        change(options);
        draft.setTerminalOptions(options);
    });
}

void setDraftControlShiftMode(AppModel &model, kit::ClipboardShortcutMode mode)
{
    updateDraftOptions(model,
                       [mode](kit::TerminalOptions &options) { options.controlShiftClipboardMode = mode; });
}

} // namespace app::verification
