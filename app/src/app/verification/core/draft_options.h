/*
 * changeTerminal and updateDraftOptions: a scenario's change to the terminal options of a profile
 * or the configuration draft, read as it stores them (or the defaults) and stored back whole; and
 * the one change the clipboard scenarios make most, the Control+Shift clipboard mode.
 */
#pragma once

#include "kit/records/connection_profile.h"
#include "kit/records/terminal_options.h"

#include <functional>

namespace app {
class AppModel;
}

namespace app::verification {

using TerminalOptionsChange = std::function<void(kit::TerminalOptions &)>;

void changeTerminal(kit::ConnectionProfile &profile, const TerminalOptionsChange &change);
// The same for the draft, as one change of it.
void updateDraftOptions(AppModel &model, const TerminalOptionsChange &change);
void setDraftControlShiftMode(AppModel &model, kit::ClipboardShortcutMode mode);

} // namespace app::verification
