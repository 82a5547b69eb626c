/*
 * The live host-key checks (live_host_key_checks.h): one round per decision, each on a terminal
 * window of its own, reading the window's sheets and its session afresh at every poll.
 */
#include "app/verification/hostkeys/live_host_key_checks.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/require.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/verification/hostkeys/host_key_fixture.h"
#include "app/verification/hostkeys/live_host_key_fixture.h"
#include "app/window/sheets/authentication_prompt_presenter.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"
#include "kit/records/connection_profile.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait roundWait{200, 20ms};
constexpr std::string_view shellPrompt = "TIDEWELL_FIXTURE_READY> ";
constexpr std::string_view marker = "NATIVE_APP_SSH_OK";
// The server's printf puts the marker on a line of its own; the echoed command never is one.
constexpr std::string_view markerCommand = "printf '\\nNATIVE_APP_SSH_OK\\n'; exit\r";
constexpr char sheetMissing[] = "Native host-key sheet missing";
constexpr std::size_t hostKeyButtons = 3;

// The round's decision is the host-key sheet's button at its position.
constexpr std::array<kit::SSHHostKeyDecision, 3> decisions{kit::SSHHostKeyDecision::cancel,
                                                           kit::SSHHostKeyDecision::connectOnce,
                                                           kit::SSHHostKeyDecision::trustAndConnect};

kit::ConnectionProfile roundProfile(const LiveHostFixture &fixture)
{
    kit::ConnectionProfile profile("Real host-key fixture", kit::ConnectionKind::ssh, "127.0.0.1",
                                   fixture.port, kFixtureUser, fixture.privateKeyPath, 9600);
    profile.closeOnExit = kit::CloseOnExit::never;
    return profile;
}

bool showsFingerprint(const QPointer<TerminalSession> &session, const std::string &fingerprint)
{
    const kit::SSHHostKeyRequest *request = session ? session->nativeRequests().hostKeyRequest() : nullptr;
    return request &&
           std::any_of(request->items.begin(), request->items.end(), [&](const kit::SSHDialogItem &item) {
               return item.text.find(fingerprint) != std::string::npos;
           });
}

bool accessGranted(const QPointer<TerminalSession> &session)
{
    return session && loggedAccessGranted(*session);
}

bool reaped(const QPointer<TerminalSession> &session)
{
    return session && !session->hasChildProcess() && !session->isRunning();
}

Task<> waitFor(std::function<bool()> condition)
{
    Task<bool> waiting = waitBounded(roundWait, std::move(condition));
    co_await waiting;
}

// An algorithm warning in its place has two buttons: never a host-key decision.
void answerHostKey(const QPointer<TerminalWindowController> &controller, PromptSheet &sheet,
                   kit::SSHHostKeyDecision decision)
{
    require(controller && !controller->verificationPrompts().isAlgorithmWarning() &&
                sheet.buttons().size() == hostKeyButtons,
            sheetMissing);
    pressSheetButton(sheet, static_cast<std::size_t>(decision));
}

// The helper's own question between the login and the shell, neither to nor from the server,
// continued with its first button; then the marker typed at the fixture's prompt.
Task<> continueToShell(QPointer<TerminalWindowController> controller, QPointer<TerminalSession> session)
{
    Task<> granted = waitFor([session] { return accessGranted(session); });
    co_await granted;
    Task<> asked =
        waitFor([controller] { return controller && controller->authenticationPrompts().alert(); });
    co_await asked;
    PromptSheet *sheet = controller ? controller->authenticationPrompts().alert() : nullptr;
    const kit::SSHAuthenticationRequest *request =
        session ? session->nativeRequests().authenticationRequest() : nullptr;
    require(sheet && request && !request->toServer && !request->fromServer,
            "Native anti-spoof continuation missing");
    pressSheetButton(*sheet, 0);
    Task<> prompted =
        waitFor([session] { return engineText(session).find(shellPrompt) != std::string::npos; });
    co_await prompted;
    if (session)
        session->input(markerCommand);
}

Task<> runRound(AppModel &model, const LiveHostFixture &fixture, int round, const Check &check)
{
    const kit::SSHHostKeyDecision decision = decisions[static_cast<std::size_t>(round)];
    const std::string number = std::to_string(round);
    if (!model.connect(roundProfile(fixture)) || !model.terminalController())
        throw kit::ProfileError(model.connectionError().value_or("Live SSH launch failed"));
    const QPointer<TerminalWindowController> controller = model.terminalController();
    const QPointer<TerminalSession> session = &controller->workspace().session();

    Task<QPointer<PromptSheet>> shown = waitForHostKeySheet(controller);
    const QPointer<PromptSheet> sheet = co_await shown;
    check(showsFingerprint(session, fixture.fingerprint),
          "real SSH host-key sheet shows the fixture's exact fingerprint (" + number + ")");
    require(!sheet.isNull(), sheetMissing);
    answerHostKey(controller, *sheet, decision);
    const bool proceeds = decision != kit::SSHHostKeyDecision::cancel;
    if (proceeds) {
        Task<> continuing = continueToShell(controller, session);
        co_await continuing;
    }
    Task<> ending = waitFor([session] { return reaped(session); });
    co_await ending;

    const bool completed =
        session && !session->hasChildProcess() && (!proceeds || hasExactLine(engineText(session), marker));
    check(completed, "real native SSH decision " + number + " completes and reaps its helper");
    std::error_code error;
    const bool trusted = std::filesystem::exists(model.storageDirectory() / "sshhostkeys", error);
    check(trusted == (decision == kit::SSHHostKeyDecision::trustAndConnect),
          "real native SSH decision " + number + " has the expected trust persistence");
    if (session)
        session->stop();
}

} // namespace

Task<> liveHostKeyChecks(AppModel &model, const Check &check)
{
    const LiveHostFixture fixture = readLiveHostFixture();
    for (int round = 0; round < static_cast<int>(decisions.size()); ++round) {
        Task<> running = runRound(model, fixture, round, check);
        co_await running;
    }
}

} // namespace app::verification
