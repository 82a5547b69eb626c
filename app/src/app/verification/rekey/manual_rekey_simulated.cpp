/*
 * The "manual-rekey" suite's second phase (manual_rekey_run.h): a python3 fake helper for each
 * way an exchange can fail (unavailable, busy, the channel closed, the result after the
 * session's 30 s deadline), each checked and captured; a local shell and a serial session on a
 * missing device refuse; the key-exchange page captured with the configuration window's frame
 * unchanged.
 */
#include "app/application/app_model.h"
#include "app/session/terminal_session.h"
#include "app/tasks/bounded_wait.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/script_fixture.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/rekey/manual_rekey_run.h"
#include "app/verification/rekey/simulated_rekey_helper.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <QWidget>

#include <algorithm>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait capabilityRounds{150, 20ms};
// Longer than the session's 30 s deadline.
constexpr BoundedWait errorRounds{1700, 20ms};
constexpr BoundedWait lateRounds{150, 20ms};

constexpr char capabilityMissing[] = "Simulated manual capability missing";
constexpr char secondPass[] =
    "PASS unavailable/busy/channel-close/real 30-second timeout/late-result states retain "
    "output; local/non-SSH/ended reject; Configuration unchanged";

bool refusesRekey(TerminalSession &session)
{
    return !session.nativeRequests().canRepeatKeyExchange() && !session.nativeRequests().repeatKeyExchange();
}

bool loggedLateResult(const TerminalSession &session)
{
    const auto &events = session.eventLog().events();
    return std::ranges::any_of(events, [](const kit::SessionEvent &event) {
        return event.message.starts_with("Late key exchange");
    });
}

Task<QPointer<TerminalSession>> launchSimulated(AppModel &model, SimulatedRekeyMode mode)
{
    ScriptFixtureLaunch launch;
    launch.script = simulatedRekeyScript(mode);
    launch.title = "Manual rekey " + std::string(simulatedRekeyName(mode)) + " fixture";
    launch.flags.nativeRekey = true;
    launch.missingWindow = capabilityMissing;
    Task<ScriptFixture> launched = launchScriptFixture(model, std::move(launch));
    co_return (co_await launched).session;
}

// The request's failure leaves the session running with an error and no command; the timeout
// mode's late result is logged and changes neither.
Task<> simulatedState(ManualRekeyRun &run, SimulatedRekeyMode mode)
{
    AppModel &model = *run.model;
    Task<QPointer<TerminalSession>> launched = launchSimulated(model, mode);
    const QPointer<TerminalSession> session = co_await launched;
    Task<bool> offered = waitBounded(
        capabilityRounds, [session] { return session && session->nativeRequests().canRepeatKeyExchange(); });
    co_await offered;
    require(session && session->nativeRequests().repeatKeyExchange(), capabilityMissing);
    Task<bool> failed =
        waitBounded(errorRounds, [session] { return session && session->nativeRequests().rekeyError(); });
    co_await failed;
    require(session && session->nativeRequests().rekeyError() &&
                !session->nativeRequests().canRepeatKeyExchange() && session->isRunning(),
            "Unavailable/busy/closed/timeout state incorrect");

    TerminalWindowController *window = model.terminalController();
    Task<> pair = captureAppearancePair(window ? window->window() : nullptr, run.directory,
                                        "manual-rekey-" + std::string(simulatedRekeyName(mode)),
                                        PairCapture{.requireFocus = true, .keyAndSettle = std::nullopt});
    co_await pair;

    if (mode == SimulatedRekeyMode::timeout) {
        Task<bool> late =
            waitBounded(lateRounds, [session] { return session && loggedLateResult(*session); });
        co_await late;
        require(session && !session->nativeRequests().canRepeatKeyExchange() && session->isRunning() &&
                    loggedLateResult(*session),
                "Late completion retried or killed the session");
    }
    require(session != nullptr, "Unavailable/busy/closed/timeout state incorrect");
    session->stop();
    Task<> ended = mousePresetWait(*session);
    co_await ended;
}

Task<> localAndSerialRefuse(AppModel &model)
{
    model.localTerminal();
    TerminalSession *local = model.session();
    require(local && refusesRekey(*local), "Local Terminal accepted rekey");
    local->stop();
    Task<> localEnded = mousePresetWait(*local);
    co_await localEnded;

    kit::ConnectionProfile serial("", kit::ConnectionKind::serial, "/dev/cu.kestrune-manual-rekey-missing",
                                  std::nullopt, "", "", 9600);
    serial.closeOnExit = kit::CloseOnExit::never;
    const bool launched = model.connect(serial);
    TerminalSession *opened = model.session();
    require(launched && opened, "Missing serial fixture did not launch");
    Task<> serialEnded = mousePresetWait(*opened);
    co_await serialEnded;
    require(refusesRekey(*opened), "Non-SSH accepted rekey");
}

// The key-exchange page of the first profile, light then dark, the window neither moved nor
// resized by the captures.
Task<> captureKexPage(ManualRekeyRun &run)
{
    AppModel &model = *run.model;
    model.showConfiguration(false);
    model.setCategory("Connection/SSH/Kex");
    model.setDraft(run.profiles.at(0));
    const QPointer<QWidget> window = model.configurationWindow();
    const QRect frame = window ? window->frameGeometry() : QRect();
    Task<> pair = captureAppearancePair(window, run.directory, "manual-rekey-configuration",
                                        PairCapture{.requireFocus = true, .keyAndSettle = std::nullopt});
    co_await pair;
    require(model.configurationWindow() == window && (!window || window->frameGeometry() == frame),
            "Configuration window changed during the key exchange captures");
}

} // namespace

Task<> simulatedStatesPhase(ManualRekeyRun &run)
{
    for (const SimulatedRekeyMode mode : simulatedRekeyModes) {
        Task<> state = simulatedState(run, mode);
        co_await state;
    }
    Task<> refused = localAndSerialRefuse(*run.model);
    co_await refused;
    Task<> captured = captureKexPage(run);
    co_await captured;
    printLine(secondPass);
    run.model->disconnectAll();
}

} // namespace app::verification
