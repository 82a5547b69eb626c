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

// A session's state, its whole event log and its whole terminal text, a blank between each.
std::string sessionDiagnostics(const TerminalSession &session);

// The session's event log holds an event that is exactly the helper's "Access granted".
bool loggedAccessGranted(const TerminalSession &session);

// 400 rounds, 20 ms apart.
extern const BoundedWait sshSessionRounds;

// The window's authentication sheet, when shown, answered with every field empty and "Continue",
// whoever asks.
void continueWithEmptyFields(TerminalWindowController &controller);

// The window's authentication sheet, when shown: only the helper's own questions (neither to nor
// from the server: its closing question, a key passphrase) are answered, with empty fields and
// "Continue"; a fixture never logs in by password, so any other request throws
// kit::ProfileError(unexpected).
void answerLocalQuestion(TerminalWindowController &controller, std::string_view unexpected);

// Returns once the controller's current session has logged "Access granted", its whole terminal
// text holds `output` (when given) and, with `ended`, it has no child, no pending exit status and
// is not running. Throws kit::ProfileError on a credential prompt for the server and when the
// rounds run out, the latter with the session's state, event log and terminal text. `sleep`
// replaces the pause between rounds in tests.
Task<> sshSessionWait(TerminalWindowController &controller, std::optional<std::string> output, bool ended,
                      WaitSleep sleep = {});

} // namespace app::verification
