/*
 * sshSessionWait: the one wait of every verification scenario that opens an SSH session
 * through the real helper. It answers the window's sheets as a scenario expects (a host key or
 * algorithm warning is accepted once, the helper's own local questions are continued with empty
 * answers, a credential prompt for the server fails the run) until the session has logged in,
 * shows the expected output and, when asked, has ended.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

#include <optional>
#include <string>
#include <string_view>

namespace app {
class TerminalSession;
class TerminalWindowController;
} // namespace app

namespace app::verification {

inline constexpr char unexpectedCredentialPrompt[] = "Unexpected session fixture credential prompt";
inline constexpr char sessionNotReady[] = "SSH session did not become ready: ";

// The window's authentication sheet, when one shows, answered only when it is the helper's own
// question (neither to nor from the server): every field emptied, then "Continue". Any other
// sheet throws kit::ProfileError(failure); so does a sheet with no request behind it.
void answerLocalAuthentication(TerminalWindowController &controller, std::string_view failure);

// A session's state, its whole event log and its whole terminal text, a blank between each.
std::string sessionDiagnostics(const TerminalSession &session);

// 400 rounds, 20 ms apart.
extern const BoundedWait sshSessionRounds;

// Returns once the controller's current session has logged "Access granted", its whole terminal
// text holds `output` (when given) and, with `ended`, it has no child, no pending exit status and
// is not running. Throws kit::ProfileError on a credential prompt for the server and when the
// rounds run out, the latter with the session's state, event log and terminal text. `sleep`
// replaces the pause between rounds in tests.
Task<> sshSessionWait(TerminalWindowController &controller, std::optional<std::string> output, bool ended,
                      WaitSleep sleep = {});

} // namespace app::verification
