/*
 * The "updates" self-test: a verification run names a public feed yet runs no updater, and the
 * application menu's "Check for Updates…" stays disabled. It reads a fresh AppUpdates and the
 * menu bar of the configuration window, prints its two lines and ends the run.
 */
#pragma once

class QWidget;

namespace app {

class AppModel;
class AppUpdates;

namespace verification {

// True when `updates` is configured with no controller and no check possible, and the first
// menu of `window`'s menu bar, refreshed as on opening, shows "Check for Updates…" disabled
// (a hidden item counts as absent).
bool updateIsolationHolds(const AppUpdates &updates, QWidget *window);

// The suite: a fresh AppUpdates from the build feed and the process environment, checked
// against the configuration window; ends the run with 0 when it holds, else 1.
[[noreturn]] void updateIsolationSelftest(AppModel &model);

} // namespace verification
} // namespace app
