/*
 * The "agent-certificate" frame (agent_certificate_frame.h) and the suite's entry.
 */
#include "app/verification/agent/agent_certificate_frame.h"

#include "app/agent/agent_confirmation.h"
#include "app/agent/managed_agent.h"
#include "app/application/app_model.h"
#include "app/keys/key_tool.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/tasks/worker_call.h"
#include "app/verification/agent/agent_fixture_files.h"
#include "app/verification/agent/agent_scenario_frame.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/fixture_file.h"
#include "app/verification/core/private_path.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/verification/core/suite_entries.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr std::size_t fixtureLimit = 4095;
constexpr int waitRounds = 900;
constexpr auto waitStep = 20ms;
constexpr double longestOutliving = 60.0;
constexpr int outlivingLimit = 700;
constexpr int shortValidity = 6;
constexpr int longestShortValidity = 50; // inside longestOutliving, with time left for its load
constexpr double loginMargin = 3.0;

constexpr char missingFixture[] = "Missing private agent-certificate fixture";
constexpr char escapedRoot[] = "Certificate fixture escaped private root";
constexpr char defaultsChanged[] = "Agent defaults changed";
constexpr char requestedTrust[] = "Agent certificate unexpectedly requested trust";
constexpr char credentialFallback[] = "Unexpected agent certificate credential fallback";
constexpr char bypassedConfirmation[] = "Certificate signature bypassed required confirmation";
constexpr char notSettled[] = "Agent certificate did not settle: ";

constexpr std::string_view certificateSuffix = "-cert-v01@openssh.com";

bool defaultLoadSettings(const ManagedAgent &agent)
{
    return !agent.loadCertificate() && agent.certificatePath().empty() && !agent.confirmEachUse() &&
           agent.lifetime() == 3600;
}

void failCertificateRun(AppModel &model, std::string_view description)
{
    if (const TerminalWindowController *window = model.terminalController())
        printLine("FIXTURE " + sessionDiagnostics(window->workspace().session()));
    failAgentScenario(model, agentScenarioFailure, description);
}

// The encrypted key from the plain one, its bytes and the good certificate's kept, the agent
// window shown and the agent started with keys without expiry allowed.
Task<> setUp(CertificateRun &run)
{
    const fs::path encrypted = run.file(encryptedKeyName);
    Task<std::string> converting =
        onWorkerThread([quorlet = run.agent.quorlet(), plain = run.file("user.qkf"), encrypted] {
            return KeyTool::convert(quorlet, plain, "", certificateFixturePassphrase,
                                    kit::PrivateKeyFormat::qkf, encrypted, std::nullopt);
        });
    co_await converting;
    run.sourceSnapshots = readKeyFiles({encrypted, run.file(goodCertificateName)});
    run.model.showManagedAgent();
    run.agent.setAllowKeysWithoutExpiry(true);
    Task<> starting = run.agent.start();
    co_await starting;
    requireRunningAgent(run.agent);
    run.agentFolder = *run.agent.directory();
    run.agent.socketForConnection();
}

Task<> certificateScenario(AppModel &model, std::string directory)
{
    ManagedAgent &agent = model.managedAgent();
    CertificateRun run{model, agent, std::move(directory), readCertificateFixture()};
    require(defaultLoadSettings(agent), defaultsChanged);
    Task<> prepared = setUp(run);
    co_await prepared;
    Task<> loading = certificateLoading(run);
    co_await loading;
    Task<> logins = certificateLogins(run);
    co_await logins;
    Task<> expiry = certificateRemovalAndExpiry(run);
    co_await expiry;
    finishAgentSnapshots(model, run.outputFolder);
}

// The new confirmation sheet, answered as the wait says; whether one was.
Task<bool> answerConfirmation(ManagedAgent &agent, const CertificateWait &wait, int answered,
                              QPointer<PromptSheet> &last)
{
    AgentConfirmation *confirmation = agent.confirmation();
    const QPointer<PromptSheet> sheet = confirmation ? confirmation->sheet() : nullptr;
    if (!sheet || sheet == last)
        co_return false;
    if (answered == 0 && wait.captureFolder) {
        Task<> captured =
            captureAppearancePair(sheet->parentWidget(), *wait.captureFolder, "agent-certificate-confirm");
        co_await captured;
    }
    last = sheet;
    co_return pressedSheetButton(sheet, wait.allow ? 1 : 0);
}

bool settled(const TerminalSession &session, const CertificateWait &wait)
{
    if (wait.ended && (session.hasChildProcess() || session.isRunning()))
        return false;
    return !wait.marker || session.copy(true).find(*wait.marker) != std::string::npos;
}

} // namespace

CertificateFixture readCertificateFixture()
{
    const PrivateFixture fixture =
        readPrivateFixture("APP_CONNECTION_FIXTURE_INFO", kCertificatesFixturePrefix, fixtureLimit,
                           {missingFixture, missingFixture, missingFixture});
    const kit::JsonObject fields = fixture.file.fields();
    CertificateFixture record;
    const auto root = fields.required<std::string>("root");
    const auto port = fields.required<std::int64_t>("port");
    record.username = fields.required<std::string>("username");
    record.fingerprint = fields.required<std::string>("fingerprint");
    // Plainly spelled as well as equal, so that no ".." reaches past the folder.
    require(isPrivatePath(root) && fs::path(root) == fixture.folder, escapedRoot);
    require(port >= 1 && port <= 65535, missingFixture);
    record.root = root;
    record.port = static_cast<int>(port);
    return record;
}

std::optional<kit::AgentIdentity> firstCertificateIdentity(const ManagedAgent &agent)
{
    for (const kit::AgentIdentity &identity : agent.identities())
        if (identity.algorithm().ends_with(certificateSuffix))
            return identity;
    return std::nullopt;
}

std::optional<kit::AgentIdentity> firstPlainIdentity(const ManagedAgent &agent)
{
    for (const kit::AgentIdentity &identity : agent.identities())
        if (!identity.algorithm().ends_with(certificateSuffix))
            return identity;
    return std::nullopt;
}

Task<> captureCertificatePair(const CertificateRun &run, std::string stem)
{
    Task<> pair = captureAppearancePair(agentWindow(run.model), run.outputFolder, std::move(stem));
    co_await pair;
}

Task<> agentCertificateWait(TerminalWindowController &window, ManagedAgent &agent, CertificateWait wait)
{
    const TerminalSession &session = window.workspace().session();
    int answered = 0;
    QPointer<PromptSheet> last;
    for (int round = 0; round < waitRounds; ++round) {
        const SSHVerificationPromptPresenter &trust = window.verificationPrompts();
        require(!trust.alert() && !trust.requestID(), requestedTrust);
        answerLocalQuestion(window, credentialFallback);
        Task<bool> answering = answerConfirmation(agent, wait, answered, last);
        if (co_await answering)
            ++answered;
        if (settled(session, wait)) {
            require(answered >= wait.confirmations, bypassedConfirmation);
            co_return;
        }
        Task<> pause = sleepFor(waitStep);
        co_await pause;
    }
    throw kit::ProfileError(notSettled + sessionDiagnostics(session));
}

std::optional<int> outlivingRounds(std::uint64_t validBefore, double now)
{
    const double left = static_cast<double>(validBefore) - now;
    if (left > longestOutliving)
        return std::nullopt;
    return left < 0 ? 0 : outlivingLimit;
}

int shortValiditySeconds(double loginSeconds)
{
    const double needed = std::ceil(loginMargin * std::max(loginSeconds, 0.0));
    return static_cast<int>(std::clamp(needed, double{shortValidity}, double{longestShortValidity}));
}

Task<> agentCertificateSnapshots(AppModel &model, const std::string &directory, bool)
{
    try {
        Task<> run = certificateScenario(model, directory);
        co_await run;
    } catch (const std::exception &error) {
        failCertificateRun(model, AppModel::errorDescription(error));
    }
}

} // namespace app::verification
