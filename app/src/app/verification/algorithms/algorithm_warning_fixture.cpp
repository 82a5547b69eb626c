/*
 * The algorithm-warning fixture (algorithm_warning_fixture.h).
 */
#include "app/verification/algorithms/algorithm_warning_fixture.h"

#include "app/session/terminal_session.h"

#include <cstdint>

namespace app::verification {

namespace {

constexpr std::uint32_t requestID = 17;
constexpr std::uint8_t paragraph = 0;

// Raw mode on its terminal, so the one typed byte arrives at once and is not echoed; the frame
// goes out in one write; a reply is taken only whole: 02 06, id 17 and one decision byte.
constexpr std::string_view scriptUpToFrame =
    R"py(import os,tty,struct,base64,sys;tty.setraw(0);fd=int(os.environ['TIDEWELL_EVENT_FD']);os.write(1,b'TERMINAL_WARNING_TEXT: Continue?\r\n');os.read(0,1);payload=base64.b64decode(sys.argv[1]);frame=struct.pack('>I',len(payload))+payload;os.write(fd,frame)py";
constexpr std::string_view scriptLosingChannel = ";os.close(fd);sys.exit(0)";
constexpr std::string_view scriptAfterFrame =
    R"py(
header=os.read(fd,4);size=struct.unpack('>I',header)[0] if len(header)==4 else 0;reply=bytearray()
while len(reply)<size:
 data=os.read(fd,size-len(reply))
 if not data:break
 reply.extend(data)
if len(reply)==7 and reply[:2]==bytes([2,6]) and struct.unpack('>I',reply[2:6])[0]==17:os.write(1,('WARNING_REPLY:'+str(reply[6])+'\r\n').encode()))py";

std::string paragraphItem(std::string_view text) { return char(paragraph) + fixtureString(text); }

} // namespace

std::string algorithmWarningPayload(bool cached)
{
    std::string payload{char(2), char(5)};
    payload += fixtureWord(requestID) + char(cached ? 1 : 0) + fixtureWord(3);
    payload +=
        paragraphItem("Disposable warning preview. No external server or algorithm setting is changed.");
    payload += paragraphItem(cached ? "A cached algorithm is below the warning threshold; a stronger "
                                      "uncached alternative is available."
                                    : "The selected algorithm is below the configured warning threshold.");
    payload +=
        paragraphItem("Choose Continue Once to accept this decision, or Cancel to abandon the connection.");
    return payload;
}

std::string algorithmWarningScript(AlgorithmFixtureFaults faults)
{
    std::string script(scriptUpToFrame);
    if (faults.duplicate)
        script += "+frame";
    script += ")";
    if (faults.channelLoss)
        script += scriptLosingChannel;
    return script + std::string(scriptAfterFrame);
}

Task<ScriptFixture> algorithmWarningFixture(AppModel &model, bool cached, AlgorithmFixtureFaults faults,
                                            bool allowed, WaitSleep sleep)
{
    ScriptFixtureLaunch launch;
    launch.script = algorithmWarningScript(faults);
    launch.argument = base64Argument(algorithmWarningPayload(cached));
    launch.title = "Algorithm warning verification fixture";
    launch.flags.collectEvents = true;
    launch.flags.nativeWarnings = allowed;
    launch.sshServerIdentity = std::string(algorithmFixtureIdentity);
    launch.missingWindow = "Missing warning fixture window";
    launch.readyText = std::string(algorithmFixtureReadyText);
    Task<ScriptFixture> launching = launchScriptFixture(model, std::move(launch), std::move(sleep));
    co_return co_await launching;
}

Task<RaisedSheet> releaseAlgorithmWarning(ScriptFixture fixture, WaitSleep sleep)
{
    releaseFixture(fixture);
    Task<QPointer<PromptSheet>> waiting =
        waitForVerificationSheet(fixture.controller, "Native algorithm warning missing", std::move(sleep));
    const QPointer<PromptSheet> sheet = co_await waiting;
    co_return RaisedSheet{fixture, sheet};
}

Task<RaisedSheet> raiseAlgorithmWarning(AppModel &model, bool cached, WaitSleep sleep)
{
    Task<ScriptFixture> starting = algorithmWarningFixture(model, cached, {}, true, sleep);
    const ScriptFixture fixture = co_await starting;
    Task<RaisedSheet> releasing = releaseAlgorithmWarning(fixture, std::move(sleep));
    co_return co_await releasing;
}

} // namespace app::verification
