/*
 * The middle phases of "agent-confirmation": a two-key batch started with confirmation keeps it
 * for both keys although the option is turned off while it loads (each signature asked and
 * denied; the window captured light and dark), then one SSH connection to the fixture server
 * forwards the private agent with agent login off: the remote ssh-add's first test is allowed
 * once on the application's own sheet, the second is denied.
 */
#include "app/agent/managed_agent.h"
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_screen_view.h"
#include "app/session/terminal_session.h"
#include "app/tasks/bounded_wait.h"
#include "app/verification/agent/agent_confirmation_frame.h"
#include "app/verification/agent/agent_scenario_frame.h"
#include "app/verification/agent/forwarded_confirmation_command.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/fixture_file.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/connection_profile.h"

#include <algorithm>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr char fixtureVariable[] = "APP_CONNECTION_FIXTURE_INFO";
constexpr std::size_t fixtureLimit = 64 * 1024;
constexpr BoundedWait commandEndWait{1000, 20ms};

constexpr char batchNotObserved[] = "Confirmation batch not observed";
constexpr char batchFailed[] = "Confirming batch failed";
constexpr char batchUncaptured[] = "Batch did not capture confirmation";
constexpr char signerLost[] = "Confirmation signer identity missing";
constexpr char missingFixture[] = "Missing private forwarding fixture";
constexpr char storageRefusal[] = "Confirmation requires private storage";
constexpr char launchFailed[] = "Forwarding launch failed";
constexpr char forwardedFailed[] = "Forwarded confirmation failed: ";

struct ConfirmationForwardingFixture {
    std::int64_t port = 0;
    std::string privateKeyPath;
    std::string fingerprint;
};

ConfirmationForwardingFixture readConfirmationFixture()
{
    const PrivateFixture fixture = readPrivateFixture(fixtureVariable, kHostKeysFixturePrefix, fixtureLimit,
                                                      {missingFixture, missingFixture, missingFixture});
    const kit::JsonObject fields = fixture.file.fields();
    return {fields.required<std::int64_t>("port"), fields.required<std::string>("privateKeyPath"),
            fields.required<std::string>("fingerprint")};
}

kit::ConnectionProfile confirmationForwardingProfile(const ConfirmationForwardingFixture &fixture,
                                                     std::string command)
{
    kit::ConnectionProfile profile("Private confirming forwarding", kit::ConnectionKind::ssh, "127.0.0.1",
                                   fixture.port, kFixtureUser, fixture.privateKeyPath, 9600);
    profile.closeOnExit = kit::CloseOnExit::never;
    kit::ConnectionOptions options = profile.connectionOptions();
    options.agentAuthentication = kit::AgentAuthentication::disabled;
    options.agentForwarding = true;
    options.agentSource = kit::AgentSource::tidewell;
    options.hostKeyPinsText = fixture.fingerprint;
    options.allocatePTY = false;
    options.sshSessionMode = kit::SSHSessionMode::command;
    options.remoteCommand = std::move(command);
    profile.setConnectionOptions(std::move(options));
    return profile;
}

// Each listed key's signature is asked and denied.
Task<> denyEachListed(ConfirmationRun &run)
{
    const std::vector<kit::AgentIdentity> listed = run.agent.identities();
    for (const kit::AgentIdentity &identity : listed) {
        replaceFile(run.signer, identity.authorizedKey() + "\n");
        Task<std::string> signing = signMessage(run);
        Task<QPointer<PromptSheet>> prompt = confirmationPrompt(run.agent);
        QPointer<PromptSheet> sheet = co_await prompt;
        pressSheetButton(*sheet, denyButton);
        Task<bool> outcome = signingSucceeded(std::move(signing));
        require(!co_await outcome, batchUncaptured);
    }
    const std::vector<kit::AgentIdentity> &now = run.agent.identities();
    const auto same = std::ranges::find_if(
        now, [&run](const kit::AgentIdentity &identity) { return identity.blob() == run.loaded->blob(); });
    require(same != now.end(), signerLost);
    replaceFile(run.signer, same->authorizedKey() + "\n");
}

std::string sessionScreenText(const TerminalSession &session) { return session.screen().copy(true); }

bool contains(const std::string &text, std::string_view part) { return text.find(part) != std::string::npos; }

} // namespace

Task<> batchPhase(ConfirmationRun &run)
{
    ManagedAgent &agent = run.agent;
    agent.selectSources({run.first, run.second});
    agent.setConfirmEachUse(true);
    Task<> batch = loadSelectionWhileEditing(agent, confirmationKeyPassphrase, batchNotObserved,
                                             [&agent] { agent.setConfirmEachUse(false); });
    co_await batch;
    require(loadedBothFiles(agent), batchFailed);
    Task<> denied = denyEachListed(run);
    co_await denied;
    printLine(
        "PASS single captured batch policy requires confirmation for both identities despite draft edit");
    Task<> captured =
        captureAppearancePair(agentWindow(run.model), run.directory, "agent-confirmation-controls");
    co_await captured;
}

Task<> forwardedPhase(ConfirmationRun &run, bool remaining)
{
    if (remaining)
        require(run.agent.identities().size() == 2, run.agent.message());
    const ConfirmationForwardingFixture fixture = readConfirmationFixture();
    const std::optional<std::string> command = forwardedConfirmationCommand(run.signer.native());
    require(command.has_value(), storageRefusal);
    AppModel &model = run.model;
    const bool launched = model.connect(confirmationForwardingProfile(fixture, *command));
    require(launched && model.terminalController(), model.connectionError().value_or(launchFailed));
    const QPointer<TerminalWindowController> terminal = model.terminalController();

    Task<QPointer<PromptSheet>> first = confirmationPrompt(run.agent, {}, terminal);
    QPointer<PromptSheet> sheet = co_await first;
    pressSheetButton(*sheet, allowOnceButton);
    Task<QPointer<PromptSheet>> second = confirmationPrompt(run.agent, sheet, terminal);
    sheet = co_await second;
    pressSheetButton(*sheet, denyButton);

    const auto running = [&terminal] { return terminal && terminal->workspace().session().isRunning(); };
    Task<bool> ended = waitBounded(commandEndWait, [&running] { return !running(); });
    co_await ended;
    require(terminal, launchFailed);
    const std::string text = sessionScreenText(terminal->workspace().session());
    require(!running() && contains(text, "FORWARD_ALLOWED") && contains(text, "FORWARD_DENIED") &&
                !contains(text, "UNEXPECTED_ALLOW"),
            forwardedFailed + text);
    model.disconnectAll();
    printLine("PASS one private SSH connection forwards confirming identity; remote Allow Once signs and "
              "subsequent Deny prevents signing");
}

} // namespace app::verification
