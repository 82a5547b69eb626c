/*
 * The login phase of "agent-certificate": with the key and certificate files moved away, a
 * profile that names neither logs in from the agent's memory alone, each signature allowed once
 * at the confirmation sheet: a terminal session and its Restart past a decoy draft, an SFTP
 * upload and the SFTP console; a signature denied there gives no login.
 */
#include "app/agent/managed_agent.h"
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/agent/agent_certificate_frame.h"
#include "app/verification/agent/agent_fixture_files.h"
#include "app/verification/core/launched_window.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/window/terminal_window_controller.h"

#include "kit/transfer/file_transfer_request.h"

#include <QPointer>

namespace app::verification {

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Bytes a line-ending or text conversion would change: NUL, 0xFF, a lone CR LF pair, non-ASCII.
const std::string uploadPayload = "\x00\xff\x01\r\n"s + "RAM certificate transfer \u03c0";

constexpr char connectionRefused[] = "RAM certificate connection refused";
constexpr char restartLostProfile[] = "Agent certificate Restart lost profile";
constexpr char transferRefused[] = "Agent certificate transfer refused";
constexpr char transferFailed[] = "Agent certificate transfer failed";
constexpr char consoleRefused[] = "Agent certificate console refused";
constexpr char denyNotLaunched[] = "Deny fixture did not launch";
constexpr char deniedAuthenticated[] = "Denied certificate signature authenticated";

constexpr char sessionEnded[] = "Session ended";

// The agent only: no key or certificate file, the server's key pinned, no PTY, the marker
// command, and every window kept open once its session has ended.
kit::ConnectionProfile ramOnlyProfile(const CertificateFixture &fixture)
{
    kit::ConnectionProfile profile("RAM-only agent certificate", kit::ConnectionKind::ssh, "127.0.0.1",
                                   fixture.port, fixture.username, "", 9600);
    profile.closeOnExit = kit::CloseOnExit::never;
    kit::ConnectionOptions options = profile.connectionOptions();
    options.agentAuthentication = kit::AgentAuthentication::enabled;
    options.agentSource = kit::AgentSource::tidewell;
    options.allocatePTY = false;
    options.hostKeyPinsText = fixture.fingerprint;
    options.sshSessionMode = kit::SSHSessionMode::command;
    options.remoteCommand = "private marker";
    profile.setConnectionOptions(std::move(options));
    return profile;
}

kit::ConnectionProfile decoy()
{
    return kit::ConnectionProfile("", kit::ConnectionKind::ssh, "unused.invalid", std::nullopt, "", "", 9600);
}

// The failure of a launch that has just been tried: the model's connection error when it has
// one, else `fallback`.
std::string launchFailure(const AppModel &model, const char *fallback)
{
    return model.connectionError().value_or(fallback);
}

CertificateWait allowOnce(std::optional<std::string> marker, bool ended = true)
{
    return {true, 1, std::move(marker), ended, std::nullopt};
}

Task<> terminalAndRestart(CertificateRun &run)
{
    const kit::ConnectionProfile &profile = *run.ramProfile;
    const bool launched = run.model.connect(profile);
    TerminalWindowController &window =
        launchedWindow(run.model, launched, launchFailure(run.model, connectionRefused));
    CertificateWait first = allowOnce(certificateMarker);
    first.captureFolder = run.outputFolder;
    Task<> logged = agentCertificateWait(window, run.agent, first);
    co_await logged;

    run.model.setDraft(decoy());
    const QPointer<TerminalSession> before = &window.workspace().session();
    run.model.reconnect();
    require(before != &window.workspace().session() && window.workspace().profile == profile,
            restartLostProfile);
    Task<> restarted = agentCertificateWait(window, run.agent, allowOnce(certificateMarker));
    co_await restarted;
}

Task<> uploadThroughAgent(CertificateRun &run)
{
    const fs::path local = run.file("agent-upload.bin");
    const fs::path remote = run.file("remote") / "agent-upload.bin";
    writeNewFile(local, uploadPayload);
    const kit::FileTransferRequest request(*run.ramProfile, kit::TransferDirection::upload, local,
                                           remote.string());
    const bool launched = run.model.startTransfer(request);
    TerminalWindowController &window =
        launchedWindow(run.model, launched, launchFailure(run.model, transferRefused));
    Task<> copied = agentCertificateWait(window, run.agent, allowOnce(std::nullopt));
    co_await copied;
    require(window.workspace().session().state() == sessionEnded, transferFailed);
    require(readKeyFiles({remote}).front() == uploadPayload, transferFailed);
}

Task<> consoleThroughAgent(CertificateRun &run)
{
    const bool launched = run.model.openSFTPConsole(*run.ramProfile);
    TerminalWindowController &window =
        launchedWindow(run.model, launched, launchFailure(run.model, consoleRefused));
    Task<> prompted = agentCertificateWait(window, run.agent, allowOnce("lurne>", false));
    co_await prompted;
    window.workspace().session().input("quit\r");
    Task<> quit = agentCertificateWait(window, run.agent, {});
    co_await quit;
}

Task<> denyGivesNoLogin(CertificateRun &run)
{
    TerminalWindowController &window =
        launchedWindow(run.model, run.model.connect(*run.ramProfile), denyNotLaunched);
    Task<> denied = agentCertificateWait(window, run.agent, {false, 1, std::nullopt, true, std::nullopt});
    co_await denied;
    require(window.workspace().session().state() != sessionEnded, deniedAuthenticated);
}

} // namespace

Task<> certificateLogins(CertificateRun &run)
{
    run.ramProfile = ramOnlyProfile(run.fixture);
    Task<> terminal = terminalAndRestart(run);
    co_await terminal;
    Task<> upload = uploadThroughAgent(run);
    co_await upload;
    Task<> console = consoleThroughAgent(run);
    co_await console;
    Task<> deny = denyGivesNoLogin(run);
    co_await deny;
    printLine("PASS RAM-only CA authentication after both source moves: terminal/captured Restart/SFTP "
              "upload/console "
              "Allow Once, then Deny prevents authentication; no -i/-cert or environment fallback");
}

} // namespace app::verification
