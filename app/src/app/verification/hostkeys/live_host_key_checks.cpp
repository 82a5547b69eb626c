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
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"
#include "kit/records/connection_profile.h"

#include <array>
#include <filesystem>
#include <string>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait roundWait{200, 20ms};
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
        Task<> continuing = continueToFixtureShell(controller, session, std::string(markerCommand),
                                                   "Native anti-spoof continuation missing");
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
