/*
 * What the option scenarios check of a profile they launch: its options saved as the Default
 * Settings that new configurations start from, Restart relaunching the options the window's
 * session was started with whatever the draft says since, and the failing helper's reap.
 */
#pragma once

#include "app/tasks/task.h"

#include "kit/records/connection_profile.h"

namespace app {
class AppModel;
class SessionWorkspace;
} // namespace app

namespace app::verification {

// `profile` as the draft, saved under the name "Default Settings" (errors go to
// connectionError, as Save's do).
void saveAsDefaultSettings(AppModel &model, kit::ConnectionProfile profile);
// A fresh model's first draft, the saved Default Settings, has these options.
bool newConfigurationsStartWith(const kit::ConnectionOptions &options);

// At most 100 rounds of 20 ms while the workspace's current session, read afresh each round
// since a restart replaces it, still has a child process.
Task<> waitForReap(const SessionWorkspace &workspace);

// The draft's options reset to the defaults, then Restart: whether the workspace's recorded
// profile still has `launched`.
bool restartKeepsLaunchedOptions(AppModel &model, const SessionWorkspace &workspace,
                                 const kit::ConnectionOptions &launched);

} // namespace app::verification
