/*
 * The authentication request fixture: the request a connection helper sends when it asks for
 * credentials (id 7, the "Disposable authentication preview" with an echoed "Account" and a
 * hidden "Secret response", raised by the server or locally, or with no prompt at all), and a
 * fake helper that sends it after one typed character and prints what the application answered
 * as "AUTH_REPLY:<has answers>" and the SHA-256 of the answers' bytes. No server is contacted.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"
#include "app/verification/core/script_fixture.h"

#include <QPointer>
#include <QString>

#include <span>
#include <string>
#include <string_view>

class QLineEdit;

namespace app {

class AppModel;
class TerminalWindowController;

namespace verification {

// The identity the sheet shows for the fixture's server-supplied prompts; a documentation
// domain that is only ever shown.
inline constexpr std::string_view authenticationFixtureIdentity = "auth-fixture.example.com:22";
// The fake helper's first line, and the title it sets with it.
inline constexpr std::string_view authenticationFixtureReadyText = "AUTH_FIXTURE_READY";
inline constexpr std::string_view authenticationFixtureTitle = "REMOTE_SUPPLIED_TITLE";

// The request payload: 130 bytes, 98 with `zero` (no prompt records). Flags 0x07 (to the
// server, from the server, UTF-8) with `server`, else 0x00 (a local prompt).
std::string authenticationPayload(bool server, bool zero);

// The fake helper's script, run as /usr/bin/python3 -u -c <script> <Base64 payload>.
std::string authenticationFixtureScript();

// What the fake helper prints after "AUTH_VALUES_SHA256:" when the application continues with
// `values`: the lower-case hex SHA-256 of the answers part of the reply to the decoded
// `payload`. Throws the decoder's and the encoder's ProfileError.
std::string authenticationValuesDigest(std::string_view payload, std::span<const std::string> values);

// The fake helper in a new terminal window with native authentication alone, released with one
// typed "P" once it is ready (or 200 polls went by), and its sheet up after at most 200 more.
// Throws the launch's error, ProfileError "Missing authentication fixture window" or "Native
// authentication sheet missing".
Task<ScriptFixture> authenticationFixture(AppModel &model, bool server, bool zero, WaitSleep sleep = {});

// One byte over the per-answer limit.
inline constexpr int oversizedSecretLength = 4097;

// The sheet's second field, where the secret goes, made the focus of its window while the sheet
// is up; then, while it holds the focus, that many letters "x" put at its start as the platform's
// text input puts them (oversizedSecretLength). Answers the field: none when the sheet has fewer than two.
QPointer<QLineEdit> insertOversizedSecret(const QPointer<TerminalWindowController> &controller);
// `text` put over the field's whole content as text input puts it, while the field has the focus.
void replaceFocusedText(const QPointer<QLineEdit> &field, const QString &text);

} // namespace verification
} // namespace app
