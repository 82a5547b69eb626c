/*
 * The host-key request fixture: the request message a connection helper sends when it asks
 * whether to trust a server's key (id 7, port 22, an ed25519 key with a disposable fingerprint,
 * "changed" marking it a key that differs from the stored one), and a fake helper that sends it
 * after one typed character and prints the decision it gets back as "HOST_REPLY:<d>". No server
 * is contacted and no trust store is read or written. Also the wait for the sheet it raises.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"
#include "app/verification/core/script_fixture.h"

#include <QPointer>

#include <cstdint>
#include <string>
#include <string_view>

namespace app {

class AppModel;
class PromptSheet;
class TerminalWindowController;

namespace verification {

// The host the checks and the "host-keys" pictures carry; only ever shown.
inline constexpr std::string_view hostKeyFixtureHost = "hostkey-fixture.example.com";
// What the fake helper prints as soon as it runs.
inline constexpr std::string_view hostKeyFixtureReadyText = "TERMINAL_TEXT_ONLY";

// The request payload: 183 bytes plus the host's for an unknown key, 173 plus it for a changed
// one. The host is carried as given.
std::string hostPreviewPayload(bool changed, std::string_view host);

// The fake helper's script; with `duplicate` its one write holds the frame twice.
std::string hostFixtureScript(bool duplicate);

// The fake helper in a new terminal window with native host keys (no other native request),
// once it has printed its ready text or 200 polls went by. Throws the launch's error, or
// ProfileError "Host-key fixture window missing".
Task<ScriptFixture> hostFixture(AppModel &model, bool changed, bool duplicate, std::string host,
                                WaitSleep sleep = {});

// The window's host-key sheet, after at most 200 polls 20 ms apart; ProfileError "Native
// host-key sheet missing" when none shows.
Task<QPointer<PromptSheet>> waitForHostKeySheet(QPointer<TerminalWindowController> controller,
                                                WaitSleep sleep = {});

} // namespace verification
} // namespace app
