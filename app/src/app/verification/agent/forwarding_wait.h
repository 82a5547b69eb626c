/*
 * forwardingWait: the agent-forwarding scenario's wait on one window's session. Unlike
 * sshSessionWait, which accepts a host key once, any trust question here fails the run: the
 * fixture's host key is pinned, so a question means the pin was not used. The helper's own local
 * questions are continued with empty answers; a credential prompt for the server fails.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

#include <optional>
#include <string>

namespace app {
class TerminalWindowController;
} // namespace app

namespace app::verification {

inline constexpr char forwardingTrustRequested[] = "Forwarding fixture unexpectedly requested trust";
inline constexpr char forwardingCredentialPrompt[] = "Unexpected forwarding credential prompt";
inline constexpr char forwardingNotSettled[] = "Forwarded-agent fixture did not settle: ";

// 500 rounds, 20 ms apart.
extern const BoundedWait forwardingRounds;

// Follows the session the window shows on entry (not one that later replaces it) until its whole
// terminal text holds `marker` (when given) and, with `ended`, it has no child, no pending exit
// status and is not running. Throws kit::ProfileError with the sentences above, the last followed
// by the session's state, event log and terminal text.
Task<> forwardingWait(TerminalWindowController &window, std::optional<std::string> marker, bool ended,
                      WaitSleep sleep = {});

} // namespace app::verification
