/*
 * launchedWindow: the terminal window a connect, an SFTP console or a transfer just opened, as a
 * scenario takes it: the launch must have reported success and left a current window.
 */
#pragma once

#include <string_view>

namespace app {
class AppModel;
class TerminalWindowController;
} // namespace app

namespace app::verification {

// The model's current terminal window; throws kit::ProfileError(failure) unless `started` and
// there is one.
TerminalWindowController &launchedWindow(const AppModel &model, bool started, std::string_view failure);

} // namespace app::verification
