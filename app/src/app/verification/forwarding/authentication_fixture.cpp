/*
 * The authentication request fixture (authentication_fixture.h).
 */
#include "app/verification/forwarding/authentication_fixture.h"

#include "app/verification/core/key_window.h"
#include "app/verification/core/raised_sheet.h"
#include "app/window/sheets/authentication_prompt_presenter.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"
#include "kit/channel/ssh_authentication_request.h"

#include <QLineEdit>

#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t requestID = 7;
constexpr char serverFlags = 0x07;
constexpr BoundedWait sheetWait{200, 20ms};
// The answers part of a reply frame starts after its length, type, id, has-answers and count.
constexpr std::size_t answersOffset = 4 + 2 + 4 + 1 + 4;

// Raw mode on its terminal, so the one typed byte arrives at once and is not echoed. A reply is
// read to the length it announces; only one that is at least a whole header of 02 04 with id 7
// is reported.
constexpr std::string_view script = R"py(import base64, hashlib, os, struct, sys, tty
tty.setraw(0)
fd = int(os.environ['TIDEWELL_EVENT_FD'])
payload = base64.b64decode(sys.argv[1])
os.write(1, b'AUTH_FIXTURE_READY\r\n\x1b]2;REMOTE_SUPPLIED_TITLE\x07')
os.read(0, 1)
os.write(fd, struct.pack('>I', len(payload)) + payload)
header = os.read(fd, 4)
size = struct.unpack('>I', header)[0] if len(header) == 4 else 0
reply = bytearray()
while len(reply) < size:
    data = os.read(fd, size - len(reply))
    if not data:
        break
    reply.extend(data)
if len(reply) >= 11 and reply[:2] == bytes([2, 4]) and struct.unpack('>I', reply[2:6])[0] == 7:
    digest = hashlib.sha256(bytes(reply[11:])).hexdigest()
    os.write(1, ('AUTH_REPLY:%d\r\nAUTH_VALUES_SHA256:%s\r\n' % (reply[6], digest)).encode())
)py";

std::string prompt(bool echo, std::string_view text) { return char(echo ? 1 : 0) + fixtureString(text); }

std::string lowerHex(const unsigned char *bytes, std::size_t size)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0f];
    }
    return text;
}

} // namespace

std::string authenticationPayload(bool server, bool zero)
{
    std::string payload{char(2), char(3)};
    payload += fixtureWord(requestID);
    payload += server ? serverFlags : char(0);
    payload += fixtureString("Disposable authentication preview");
    payload += fixtureString("No credentials are sent to an external server.");
    payload += fixtureWord(zero ? 0 : 2);
    if (!zero)
        payload += prompt(true, "Account") + prompt(false, "Secret response");
    return payload;
}

std::string authenticationFixtureScript() { return std::string(script); }

std::string authenticationValuesDigest(std::string_view payload, std::span<const std::string> values)
{
    const kit::SSHAuthenticationRequest request =
        kit::SSHAuthenticationRequest::decode(common::asBytes(payload));
    const common::SecretBytes frame = request.response(values);
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    const std::size_t offset = std::min(answersOffset, frame.size());
    SHA256(frame.data() + offset, frame.size() - offset, digest.data());
    return lowerHex(digest.data(), digest.size());
}

Task<ScriptFixture> authenticationFixture(AppModel &model, bool server, bool zero, WaitSleep sleep)
{
    ScriptFixtureLaunch launch;
    launch.script = authenticationFixtureScript();
    launch.argument = base64Argument(authenticationPayload(server, zero));
    launch.title = "Authentication verification fixture";
    launch.flags.nativeAuthentication = true;
    launch.sshServerIdentity = std::string(authenticationFixtureIdentity);
    launch.missingWindow = "Missing authentication fixture window";
    launch.readyText = std::string(authenticationFixtureReadyText);
    Task<ScriptFixture> launching = launchScriptFixture(model, std::move(launch), sleep);
    const ScriptFixture fixture = co_await launching;
    releaseFixture(fixture);

    const QPointer<TerminalWindowController> controller = fixture.controller;
    Task<bool> shown = waitBounded(
        sheetWait, [controller] { return controller && controller->authenticationPrompts().alert(); },
        std::move(sleep));
    if (!co_await shown)
        throw kit::ProfileError("Native authentication sheet missing");
    co_return fixture;
}

QPointer<QLineEdit> insertOversizedSecret(const QPointer<TerminalWindowController> &controller)
{
    AuthenticationPromptPresenter *prompts = controller ? &controller->authenticationPrompts() : nullptr;
    const QPointer<QLineEdit> secret =
        prompts && prompts->fields().size() >= 2 ? prompts->fields()[1] : QPointer<QLineEdit>();
    // Focus reaches the field only in the active window, which a loaded machine may not have
    // made the sheet yet.
    if (secret && prompts->alert()) {
        makeKeyAndFront(*prompts->alert());
        secret->setFocus();
    }
    if (secret && secret->hasFocus()) {
        secret->setCursorPosition(0);
        secret->insert(QString(oversizedSecretLength, QLatin1Char('x')));
    }
    return secret;
}

void replaceFocusedText(const QPointer<QLineEdit> &field, const QString &text)
{
    if (!field || !field->hasFocus())
        return;
    field->selectAll();
    field->insert(text);
}

} // namespace app::verification
