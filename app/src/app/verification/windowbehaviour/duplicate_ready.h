/*
 * duplicateReady: the wait until a duplicated SSH or SFTP-console window's session is ready,
 * answering the window's sheets on the way, and the pure choice of each answer over what the
 * window shows: a host key is accepted once only when its request shows the fixture's own
 * fingerprint, an algorithm warning is continued once, the helper's questions get empty fields.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

#include <string>

namespace app {
class TerminalWindowController;
}

namespace app::verification {

inline constexpr char duplicateNotReady[] = "Duplicate connection did not become ready: ";

// What a window shows in one attempt of the wait.
struct ShownSheets {
    // A host-key or algorithm-warning sheet, and whether it is the warning.
    bool verification = false;
    bool algorithmWarning = false;
    // The pending host-key request shows the fixture's fingerprint.
    bool fixtureFingerprint = false;
    bool authentication = false;
};

// The verification sheet's second button, named by the sheet it is on; none leaves the sheet.
enum class VerificationAnswer { none, connectOnce, continueOnce };

struct ReadinessAnswer {
    VerificationAnswer verification = VerificationAnswer::none;
    // Every field of the authentication sheet emptied, then "Continue".
    bool continueWithEmptyFields = false;

    friend bool operator==(const ReadinessAnswer &, const ReadinessAnswer &) = default;
};

// A host key of another server is never accepted: the wait then runs out.
ReadinessAnswer readinessAnswer(const ShownSheets &shown);

// The window's session, taken once, is ready: with `console` its terminal text holds "lurne>",
// otherwise its event log holds exactly "Started a shell/command". Up to 400 attempts 20 ms
// apart, each answering the sheets by readinessAnswer; an attempt while the session has no child
// does nothing and does not pause. Then kit::ProfileError(duplicateNotReady + the event log's
// text). `sleep` replaces the pause in tests.
Task<> duplicateReady(TerminalWindowController &controller, bool console, std::string fingerprint,
                      WaitSleep sleep = {});

} // namespace app::verification
