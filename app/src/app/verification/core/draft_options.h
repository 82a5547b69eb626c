/*
 * updateDraftOptions: a scenario's change to the terminal options of the configuration draft,
 * read as the draft stores them (or the defaults) and stored back whole; and the one change the
 * clipboard scenarios make most, the Control+Shift clipboard mode.
 */
#pragma once

#include "kit/records/terminal_options.h"

#include <functional>

namespace app {
class AppModel;
}

namespace app::verification {

void updateDraftOptions(AppModel &model, const std::function<void(kit::TerminalOptions &)> &change);
void setDraftControlShiftMode(AppModel &model, kit::ClipboardShortcutMode mode);

} // namespace app::verification
