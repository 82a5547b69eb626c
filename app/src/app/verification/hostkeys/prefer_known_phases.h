/*
 * The prefer-known full modes' connecting phases after the persistence checks, in run order:
 * Restart, the disabled and inherited launches; the weak-cached-key warning; the pins. Each
 * prints its PASS line; preferKnownConnections (prefer_known_frame.h) runs them.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/hostkeys/prefer_known_frame.h"

namespace app {
class TerminalWindowController;
}

namespace app::verification {

// Restart of `first` past a draft that turned the policy off and pinned the placeholder; the
// disabled launch; then the policy left to the helper's stored 0 and 1.
Task<> preferKnownLaunches(PreferKnownRun &run, TerminalWindowController &first);

// The weak-cached order unpinned: Cancel, then Continue Once after the sheet's two captures.
Task<> preferKnownWarning(PreferKnownRun &run);

// The placeholder pin with the policy on, then the RSA pin with it off: both refused.
Task<> preferKnownPins(PreferKnownRun &run);

} // namespace app::verification
