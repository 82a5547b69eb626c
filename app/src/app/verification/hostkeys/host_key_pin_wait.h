/*
 * pinWait: the settle wait after every launch of the pinned host-key scenario. A pinned
 * connection must never reach the trust question or a credential request to or from the
 * server; the helper's own local questions get empty fields and "Continue".
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

namespace app {
class TerminalWindowController;
}

namespace app::verification {

inline constexpr char pinTrustPrompt[] = "Pinned connection fell back to a trust prompt";
inline constexpr char pinCredentialRequest[] = "Unexpected pinned-fixture credential request";
inline constexpr char pinNotSettled[] = "Pinned connection did not settle: ";

// Returns once the window's session shows "lurne>" (`console`) or has no child, no pending exit
// status and is not running. Throws kit::ProfileError with the sentences above; the time-out after
// 400 rounds 20 ms apart carries the session's state and terminal text. The prompt checks run in
// every round, the settling one included.
Task<> pinWait(TerminalWindowController &controller, bool console, WaitSleep sleep = {});

} // namespace app::verification
