/*
 * The launch of a fake helper: a python3 script in a real session with the native requests it
 * asks for (and so the event channel), shown in a new terminal window, and the wait for the
 * text it prints when it is ready. The scenarios that raise a native sheet without a server use
 * it; each names its own script, title, flags and missing-window sentence. Also the two wire
 * values their requests are built from, the Base64 argument that carries a request, and the
 * wait for the verification sheet a request raises.
 */
#pragma once

#include "app/session/launch_environment.h"
#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

#include <QPointer>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace app {

class AppModel;
class PromptSheet;
class TerminalSession;
class TerminalWindowController;

namespace verification {

// Big-endian bytes of `value`.
std::string fixtureWord(std::uint32_t value);
// The UTF-8 byte count as a word, then the bytes.
std::string fixtureString(std::string_view utf8);
// Standard Base64 without line breaks, as a fake helper takes its request.
std::string base64Argument(std::string_view bytes);

struct ScriptFixtureLaunch {
    // Run as /usr/bin/python3 -u -c <script>, then <argument> when given.
    std::string script;
    std::optional<std::string> argument;
    std::string title;
    LaunchFlags flags;
    std::optional<std::string> sshServerIdentity;
    // The ProfileError sentence when no terminal window shows the session.
    std::string missingWindow;
    // Waited for in the terminal text, at most 200 polls 20 ms apart; never an error. Empty:
    // no wait, for a caller that waits on the session's own state.
    std::string readyText;
};

struct ScriptFixture {
    QPointer<TerminalSession> session;
    QPointer<TerminalWindowController> controller;
};

// Default terminal options, the model's storage folder, every transport override at its
// default, no agent socket. A launch error is thrown unchanged. Pauses go through `sleep`.
Task<ScriptFixture> launchScriptFixture(AppModel &model, ScriptFixtureLaunch launch, WaitSleep sleep = {});

// 200 polls 20 ms apart.
extern const BoundedWait verificationSheetWait;

// The window's verification sheet, after at most `wait`'s polls; ProfileError `missing` when none
// shows.
Task<QPointer<PromptSheet>> waitForVerificationSheet(QPointer<TerminalWindowController> controller,
                                                     std::string missing, WaitSleep sleep = {},
                                                     BoundedWait wait = verificationSheetWait);

} // namespace verification
} // namespace app
