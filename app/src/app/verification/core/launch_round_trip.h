/*
 * What the option scenarios check of a profile they launch: its options saved as the Default
 * Settings that new configurations start from, Restart relaunching the options the window's
 * session was started with whatever the draft says since, and the failing helper's reap.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/check.h"

#include "kit/records/connection_profile.h"

#include <functional>
#include <string>
#include <string_view>

namespace app {
class AppModel;
class SessionWorkspace;
class TerminalWindowController;
} // namespace app

namespace app::verification {

// `profile` as the draft, saved under the name "Default Settings" (errors go to
// connectionError, as Save's do).
void saveAsDefaultSettings(AppModel &model, kit::ConnectionProfile profile);
// A fresh model's first draft, the saved Default Settings, has these options.
bool newConfigurationsStartWith(const kit::ConnectionOptions &options);

// For a launch whose helper fails at once: its reap awaited (at most 100 rounds of 20 ms while
// the workspace's current session still has a child process), then the draft's options reset to
// the defaults and Restart, checked as `kept` that the workspace's recorded profile still has
// `launched`, then the restarted helper's reap awaited likewise. Whether it came is the caller's
// check.
Task<> restartBetweenReaps(AppModel &model, const SessionWorkspace &workspace,
                           const kit::ConnectionOptions &launched, const Check &check, std::string kept);

// The sentences of restartFromRecord's two checks.
struct RestartRefusals {
    std::string_view unavailable;
    std::string_view lost;
};

// The window made current, `edit` applied to the draft, then Restart: throws
// kit::ProfileError(unavailable) unless the current window can restart, and (lost) unless the
// window then holds a new session whose recorded profile is `launched`.
void restartFromRecord(AppModel &model, TerminalWindowController &window,
                       const std::function<void(kit::ConnectionProfile &)> &edit,
                       const kit::ConnectionProfile &launched, const RestartRefusals &refusals);

} // namespace app::verification
