/*
 * The host-key request fixture (host_key_fixture.h).
 */
#include "app/verification/hostkeys/host_key_fixture.h"

namespace app::verification {

namespace {

constexpr std::uint32_t requestID = 7;
constexpr std::uint32_t port = 22;
constexpr std::uint8_t paragraph = 0;
constexpr std::uint8_t display = 1;
constexpr std::uint8_t warning = 2;

// Raw mode on its terminal, so the one typed byte arrives at once and is not echoed; the frame
// goes out in one write; a reply is taken only whole: 02 02, id 7 and one decision byte.
constexpr std::string_view scriptUpToFrame =
    R"py(import os,tty,struct,base64,sys;tty.setraw(0);fd=int(os.environ['TIDEWELL_EVENT_FD']);os.write(1,b'TERMINAL_TEXT_ONLY: Store key in cache?\r\n');os.read(0,1);payload=base64.b64decode(sys.argv[1]);frame=struct.pack('>I',len(payload))+payload;os.write(fd,frame)py";
constexpr std::string_view scriptAfterFrame =
    R"py();header=os.read(fd,4);size=struct.unpack('>I',header)[0] if len(header)==4 else 0;reply=bytearray();
while len(reply)<size:
 data=os.read(fd,size-len(reply))
 if not data:break
 reply.extend(data)
if len(reply)==7 and reply[:2]==bytes([2,2]) and struct.unpack('>I',reply[2:6])[0]==7:os.write(1,('HOST_REPLY:'+str(reply[6])+'\r\n').encode()))py";

std::string item(std::uint8_t kind, std::string_view text) { return char(kind) + fixtureString(text); }

} // namespace

std::string hostPreviewPayload(bool changed, std::string_view host)
{
    std::string payload{char(2), char(1)};
    payload +=
        fixtureWord(requestID) + fixtureWord(port) + fixtureString(host) + fixtureString("ssh-ed25519");
    payload += fixtureWord(3);
    payload += item(paragraph, "Native host-key preview. No external server or trust change.");
    payload += changed ? item(warning, "The stored identity differs.")
                       : item(paragraph, "This server is not in the trust cache.");
    payload += item(display, "SHA256:DISPOSABLE_PREVIEW_FINGERPRINT");
    return payload;
}

std::string hostFixtureScript(bool duplicate)
{
    return std::string(scriptUpToFrame) + (duplicate ? "+frame" : "") + std::string(scriptAfterFrame);
}

Task<ScriptFixture> hostFixture(AppModel &model, bool changed, bool duplicate, std::string host,
                                WaitSleep sleep)
{
    const std::string payload = hostPreviewPayload(changed, host);
    ScriptFixtureLaunch launch;
    launch.script = hostFixtureScript(duplicate);
    launch.argument = base64Argument(payload);
    launch.title = "Host-key verification fixture";
    launch.flags.nativeHostKeys = true;
    launch.missingWindow = "Host-key fixture window missing";
    launch.readyText = std::string(hostKeyFixtureReadyText);
    Task<ScriptFixture> launching = launchScriptFixture(model, std::move(launch), std::move(sleep));
    co_return co_await launching;
}

Task<QPointer<PromptSheet>> waitForHostKeySheet(QPointer<TerminalWindowController> controller,
                                                WaitSleep sleep)
{
    Task<QPointer<PromptSheet>> waiting =
        waitForVerificationSheet(std::move(controller), "Native host-key sheet missing", std::move(sleep));
    co_return co_await waiting;
}

} // namespace app::verification
