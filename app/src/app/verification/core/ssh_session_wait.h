/*
 * sshSessionWait: the one wait of every verification scenario that opens an SSH session
 * through the real helper. It answers the window's sheets as a scenario expects (a host key or
 * algorithm warning is accepted once, the helper's own local questions are continued with empty
 * answers, a credential prompt for the server fails the run) until the session has logged in,
 * shows the expected output and, when asked, has ended. Also the steps of the scenarios that
 * answer those sheets one by one: the fingerprint a host-key request shows, and the way from the
 * helper's closing question to the fixture shell.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

#include <QPointer>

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
// What the driver's fixture shell prints first ("TIDEWELL_FIXTURE_READY> "), as a copy of the
// terminal text holds it: the copy drops the blank that ends the prompt's line.
inline constexpr std::string_view fixtureShellPrompt = "TIDEWELL_FIXTURE_READY>";

// A session's state, its whole event log and its whole terminal text, a blank between each.
std::string sessionDiagnostics(const TerminalSession &session);

// The session's event log holds an event whose message is exactly `message`.
bool loggedExactly(const TerminalSession &session, std::string_view message);

// The session's event log holds an event that is exactly the helper's "Access granted", or its
// "Started a shell/command" once the remote shell or command runs.
bool loggedAccessGranted(const TerminalSession &session);
bool loggedShellStarted(const TerminalSession &session);

// The session is there, with a pending host-key request one of whose items holds `fingerprint`
// in its text.
bool showsFingerprint(const TerminalSession *session, std::string_view fingerprint);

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

// Once the host key is accepted: the wait until the session has logged "Access granted" and the
// window shows its authentication sheet, that sheet answered as answerLocalQuestion does (its
// ProfileError(missing) also when none shows), then the wait until the whole terminal text
// holds the fixture shell's prompt and `command` typed, prompt or not. Each wait runs 200 rounds
// of 20 ms; `sleep` replaces the pause between rounds in tests.
Task<> continueToFixtureShell(QPointer<TerminalWindowController> controller,
                              QPointer<TerminalSession> session, std::string command, std::string missing,
                              WaitSleep sleep = {});

// Returns once the controller's current session has logged "Access granted", its whole terminal
// text holds `output` (when given) and, with `ended`, it has no child, no pending exit status and
// is not running. Throws kit::ProfileError on a credential prompt for the server and when the
// rounds run out, the latter with the session's state, event log and terminal text. `sleep`
// replaces the pause between rounds in tests.
Task<> sshSessionWait(TerminalWindowController &controller, std::optional<std::string> output, bool ended,
                      WaitSleep sleep = {});

} // namespace app::verification
