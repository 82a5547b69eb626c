/*
 * The "agent-forwarding" snapshot suite, against the driver's loopback sshd with the real agent,
 * trelk, lurne and vosk: a profile that logs in with its key file and no agent still forwards the
 * private agent, whose signature the server's ssh-add checks, and Remove All denies the next one
 * at once; the profile through Save, Load and a second model, Restart keeping the captured
 * profile past a draft edit, no server socket without forwarding, a stopped agent refusing the
 * terminal before any helper while the SFTP console and an upload need none, and no trust
 * written. With "agent-forwarding-layout" only the Auth page of a preview profile is captured.
 */
#include "app/agent/managed_agent.h"
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/agent/agent_fixture_files.h"
#include "app/verification/agent/agent_forwarding_fixture.h"
#include "app/verification/agent/agent_scenario_frame.h"
#include "app/verification/agent/forwarding_wait.h"
#include "app/verification/core/launched_window.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/snapshot_modes.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/snapshot_suites.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/verification/core/suite_entries.h"
#include "app/window/terminal_window_controller.h"

#include "kit/files/posix_file.h"
#include "kit/transfer/file_transfer_request.h"

#include <algorithm>
#include <memory>

namespace app::verification {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char sourceName[] = "forwarding-source.bin";
constexpr char uploadName[] = "forwarding-upload.bin";
constexpr std::string_view transferBytes = "TRANSFER_WITHOUT_AGENT";
constexpr std::size_t uploadReadLimit = 1024;

constexpr char roundTripFailed[] = "Agent-forwarding Save/Load/reload failed";
constexpr char forwardingLaunchFailed[] = "Forwarding launch failed";
constexpr char restartReplaced[] = "Restart replaced captured forwarding choice";
constexpr char nonForwardingLaunchFailed[] = "Non-forwarding launch failed";
constexpr char implicitlyForwarded[] = "Agent authentication implicitly forwarded an agent";
constexpr char fellBack[] = "Unavailable forwarding source fell back to the environment";
constexpr char consoleNeededAgent[] = "SFTP unnecessarily required a forwarding-only agent";
constexpr char transferNeededAgent[] = "Transfer unnecessarily required a forwarding-only agent";
constexpr char transferDiffers[] = "Non-forwarding transfer bytes differ";
constexpr char trustMutated[] = "Agent forwarding mutated trust";
constexpr char missingConfiguration[] = "Missing agent-forwarding configuration window";

struct ForwardingRun {
    AppModel &model;
    ManagedAgent &agent;
    LoginFixture fixture;
    kit::ConnectionProfile profile;

    fs::path at(std::string_view name) const { return fixture.folder / name; }
};

kit::ConnectionProfile withOptions(kit::ConnectionProfile profile,
                                   const std::function<void(kit::ConnectionOptions &)> &change)
{
    kit::ConnectionOptions options = profile.connectionOptions();
    change(options);
    profile.setConnectionOptions(std::move(options));
    return profile;
}

kit::ConnectionProfile forwardingProfile(const LoginFixture &fixture)
{
    kit::ConnectionProfile profile("Forwarded agent fixture", kit::ConnectionKind::ssh, "127.0.0.1",
                                   fixture.port, "test", fixture.privateKeyPath, 9600);
    profile.closeOnExit = kit::CloseOnExit::never;
    return withOptions(std::move(profile), [&fixture](kit::ConnectionOptions &options) {
        options.agentSource = kit::AgentSource::tidewell;
        options.agentAuthentication = kit::AgentAuthentication::disabled;
        options.agentForwarding = true;
        options.hostKeyPinsText = fixture.fingerprint;
        options.sshSessionMode = kit::SSHSessionMode::command;
        options.allocatePTY = false;
        options.remoteCommand = forwardingProbeCommand(fixture.folder.native());
    });
}

kit::ConnectionProfile layoutPreviewProfile()
{
    kit::ConnectionProfile profile("Forwarding layout preview", kit::ConnectionKind::ssh,
                                   "forwarding.example.com", std::nullopt, "", "", 9600);
    return withOptions(std::move(profile), [](kit::ConnectionOptions &options) {
        options.agentAuthentication = kit::AgentAuthentication::disabled;
        options.agentForwarding = true;
        options.agentSource = kit::AgentSource::tidewell;
    });
}

Task<> captureAuthPage(AppModel &model, kit::ConnectionProfile profile, std::string directory,
                       bool layoutOnly)
{
    kit::posix::createFolders(directory);
    model.showConfiguration(true);
    model.setDraft(std::move(profile));
    model.setCategory("Connection/SSH/Auth");
    QWidget *window = model.configurationWindow();
    require(window != nullptr, missingConfiguration);
    Task<> pair = captureAppearancePair(window, directory, "forwarding",
                                        PairCapture{.requireFocus = !layoutOnly, .keyAndSettle = 250ms});
    co_await pair;
}

Task<> loadFixtureKey(ForwardingRun &run)
{
    Task<> starting = run.agent.start();
    co_await starting;
    requireRunningAgent(run.agent);
    run.agent.setSource(fs::path(run.fixture.privateKeyPath));
    run.agent.setAdditionalSources({});
    Task<> loading = run.agent.addKey();
    co_await loading;
    require(run.agent.running() && run.agent.identities().size() == 1, run.agent.message());
}

void checkRoundTrip(ForwardingRun &run)
{
    AppModel &model = run.model;
    model.save(run.profile);
    model.setDraft(kit::ConnectionProfile("", kit::ConnectionKind::ssh, "", std::nullopt, "", "", 9600));
    model.loadSelected();
    require(model.draft() == run.profile, roundTripFailed);
    const auto second = std::make_unique<AppModel>(AppModelServices{});
    require(std::ranges::find(second->connections(), run.profile) != second->connections().end(),
            roundTripFailed);
}

Task<> forwardAndRemove(ForwardingRun &run)
{
    AppModel &model = run.model;
    const bool started = model.connect(run.profile, nullptr);
    require(started && model.terminalController(), model.connectionError().value_or(forwardingLaunchFailed));
    TerminalWindowController &window = *model.terminalController();
    Task<> signedOnce = forwardingWait(window, "FORWARD_SIGN_OK", false);
    co_await signedOnce;
    Task<> removing = run.agent.remove(true);
    co_await removing;
    require(run.agent.identities().empty(), run.agent.message());
    writeNewFile(run.at(forwardingTriggerName), "");
    Task<> denied = forwardingWait(window, "SECOND_SIGN_DENIED", true);
    co_await denied;
    printLine("PASS file-key authentication with -noagent still forwards the selected private agent; server "
              "verifies real signing and key removal immediately denies further signatures");

    Task<> reloading = loadSelection(run.agent, "");
    co_await reloading;
    require(run.agent.identities().size() == 1, run.agent.message());
    model.setDraft(
        withOptions(model.draft(), [](kit::ConnectionOptions &options) { options.agentForwarding = false; }));
    model.reconnect();
    Task<> signedTwice = forwardingWait(window, "SECOND_SIGN_OK", true);
    co_await signedTwice;
    require(window.workspace().profile == run.profile, restartReplaced);
    printLine("PASS Restart retains saved agent source and enabled forwarding despite unrelated draft edits");
}

Task<> refuseImplicitForwarding(ForwardingRun &run)
{
    run.profile.privateKeyPath.clear();
    run.profile = withOptions(run.profile, [](kit::ConnectionOptions &options) {
        options.agentAuthentication = kit::AgentAuthentication::enabled;
        options.remoteCommand = socketProbeCommand;
    });
    for (const std::optional<bool> forwarding : {std::optional<bool>(false), std::optional<bool>()}) {
        run.profile = withOptions(run.profile, [forwarding](kit::ConnectionOptions &options) {
            options.agentForwarding = forwarding;
        });
        TerminalWindowController &window =
            launchedWindow(run.model, run.model.connect(run.profile, nullptr), nonForwardingLaunchFailed);
        Task<> probed = forwardingWait(window, "NO_FORWARDED_AGENT", true);
        co_await probed;
        const TerminalSession &session = window.workspace().session();
        require(loggedAccessGranted(session) &&
                    session.copy(true).find("WRONG_FORWARD_SOCKET") == std::string::npos,
                implicitlyForwarded);
    }
    printLine("PASS disabled and backend-default forwarding expose no server socket while selected-agent "
              "authentication succeeds");
}

Task<> runWithoutAgent(ForwardingRun &run)
{
    AppModel &model = run.model;
    Task<> stopping = run.agent.stop();
    co_await stopping;
    require(!run.agent.running(), run.agent.message());
    run.profile.privateKeyPath = run.fixture.privateKeyPath;
    run.profile = withOptions(run.profile, [](kit::ConnectionOptions &options) {
        options.agentAuthentication = kit::AgentAuthentication::disabled;
        options.agentForwarding = true;
    });
    const bool refusedStarted = model.connect(run.profile, nullptr);
    require(!refusedStarted && model.connectionError() &&
                model.connectionError()->find("not running") != std::string::npos,
            fellBack);

    TerminalWindowController &console =
        launchedWindow(model, model.openSFTPConsole(run.profile, nullptr), consoleNeededAgent);
    Task<> prompt = forwardingWait(console, "lurne>", false);
    co_await prompt;
    console.workspace().session().input("quit\r");
    Task<> quit = forwardingWait(console, std::nullopt, true);
    co_await quit;

    writeNewFile(run.at(sourceName), transferBytes);
    const kit::FileTransferRequest upload(run.profile, kit::TransferDirection::upload, run.at(sourceName),
                                          run.at(uploadName).native());
    TerminalWindowController &transfer =
        launchedWindow(model, model.startTransfer(upload, nullptr), transferNeededAgent);
    Task<> copied = forwardingWait(transfer, std::nullopt, true);
    co_await copied;
    const std::string uploaded =
        kit::posix::readChosenFile(run.at(uploadName), uploadReadLimit,
                                   {transferDiffers, transferDiffers, transferDiffers, transferDiffers});
    require(uploaded == transferBytes, transferDiffers);
    printLine(
        "PASS unavailable managed forwarding source fails before terminal network launch; LURNE/VOSK ignore "
        "forwarding and need no dormant agent");
}

Task<> forwardingRun(AppModel &model, std::string directory)
{
    LoginFixture fixture = readForwardingFixture();
    // Built first, so that a folder the probe cannot name is refused before the agent starts.
    kit::ConnectionProfile profile = forwardingProfile(fixture);
    ForwardingRun run{model, model.managedAgent(), std::move(fixture), std::move(profile)};
    kit::posix::createFolders(directory);
    Task<> loaded = loadFixtureKey(run);
    co_await loaded;
    checkRoundTrip(run);
    Task<> forwarded = forwardAndRemove(run);
    co_await forwarded;
    Task<> unforwarded = refuseImplicitForwarding(run);
    co_await unforwarded;
    Task<> withoutAgent = runWithoutAgent(run);
    co_await withoutAgent;
    Task<> captured = captureAuthPage(model, run.profile, directory, false);
    co_await captured;
    require(!onDisk(model.storageDirectory() / "sshhostkeys"), trustMutated);
    finishAgentSnapshots(model, directory);
}

Task<> layoutRun(AppModel &model, std::string directory)
{
    Task<> captured = captureAuthPage(model, layoutPreviewProfile(), directory, true);
    co_await captured;
    finishSnapshots("PASS agent forwarding UI-only appearances; SNAPSHOT done " + directory);
}

} // namespace

Task<> agentForwardingSnapshots(AppModel &model, const std::string &directory, bool)
{
    const bool layoutOnly =
        snapshotModeFlag("agentForwardingSnapshots", "layoutOnly", snapshotSuiteValue().value_or(""));
    Task<> run = runAgentScenario(model, agentScenarioFailure,
                                  (layoutOnly ? layoutRun : forwardingRun)(model, directory));
    co_await run;
}

} // namespace app::verification
