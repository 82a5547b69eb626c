/*
 * The "serial-break" snapshot suite: Break on two real pseudo-terminal lines through trelk (the
 * active session alone receives it, one request in flight, the driver's answer, nothing after
 * Disconnect, the capability back after Restart), then a fake helper's driver error and time-out,
 * and the refusals of a local shell and of a line that never opened; the Event Log, the two fake
 * helpers' windows and the Serial page in both appearances.
 */
#include "app/application/app_model.h"
#include "app/eventlog/event_log_window.h"
#include "app/session/terminal_session.h"
#include "app/session/session_workspace.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/script_fixture.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/serial/serial_break_fixture.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/files/posix_file.h"
#include "kit/records/connection_profile.h"

#include <QPointer>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait capabilityWait{150, 20ms};
constexpr BoundedWait pendingWait{150, 20ms};
// Longer than the session's 5 s Break deadline.
constexpr BoundedWait diagnosticWait{300, 20ms};

constexpr char missingDevice[] = "/dev/cu.kestrune-break-missing";

const PairCapture focused{.requireFocus = true, .keyAndSettle = std::nullopt};

// A fake helper's mode and whether Break is still offered once its result is in.
struct DriverMode {
    const char *name;
    bool breakStaysAvailable;
};
constexpr std::array<DriverMode, 2> driverModes{{{"error", true}, {"timeout", false}}};

kit::ConnectionProfile serialProfile(std::string name, std::string device)
{
    kit::ConnectionProfile profile(std::move(name), kit::ConnectionKind::serial, std::move(device),
                                   std::nullopt, "", "", 9600);
    profile.closeOnExit = kit::CloseOnExit::never;
    return profile;
}

// Each is false for a session that is gone.
bool canSendBreak(const TerminalSession *session)
{
    return session && session->nativeRequests().canSendBreak();
}
bool sendBreak(TerminalSession *session) { return session && session->nativeRequests().sendBreak(); }
bool breakAnswered(const TerminalSession *session)
{
    return session && !session->nativeRequests().serialBreakPending();
}
bool breakErrorSet(const TerminalSession *session)
{
    return session && session->nativeRequests().serialBreakError().has_value();
}

// Polls `holds` on the session; never fails, the check after it decides.
Task<> waitFor(QPointer<TerminalSession> session, BoundedWait wait, bool (*holds)(const TerminalSession *))
{
    Task<bool> waiting = waitBounded(wait, [session, holds] { return holds(session); });
    co_await waiting;
}

bool loggedBreak(const TerminalSession &session)
{
    return std::ranges::any_of(session.eventLog().events(), [](const kit::SessionEvent &event) {
        return event.message.find("Serial break") != std::string::npos;
    });
}

// Saved, opened through trelk in a new window each, and ready for Break.
Task<std::vector<QPointer<TerminalWindowController>>>
openPseudoSerials(AppModel &model, const std::vector<std::string> &devices)
{
    std::vector<QPointer<TerminalWindowController>> controllers;
    for (std::size_t index = 0; index < devices.size(); ++index) {
        const kit::ConnectionProfile profile =
            serialProfile("Serial " + std::to_string(index), devices[index]);
        model.save(profile);
        const bool opened = model.connect(profile);
        TerminalWindowController *controller = model.terminalController();
        require(opened && controller, "Pseudo serial did not open");
        TerminalSession *session = &controller->workspace().session();
        Task<> ready = waitFor(session, capabilityWait, canSendBreak);
        co_await ready;
        require(canSendBreak(session), "Serial capability did not arrive");
        controllers.emplace_back(controller);
    }
    co_return controllers;
}

// Break on the active window's session while the draft describes something else, and nothing
// of it in the other window's log.
Task<> breakFollowsActiveSession(AppModel &model, TerminalWindowController &first,
                                 const TerminalWindowController &second)
{
    model.activate(first);
    model.updateDraft([](kit::ConnectionProfile &draft) { draft.kind = kit::ConnectionKind::ssh; });
    const QPointer<TerminalSession> session = model.session();
    require(session && session == &first.workspace().session() && sendBreak(session) && !sendBreak(session),
            "Break missing or duplicate pending request accepted");
    Task<> answered = waitFor(session, pendingWait, breakAnswered);
    co_await answered;
    require(!breakErrorSet(session) && canSendBreak(session), "Break crossed terminal ownership or failed");
    require(!loggedBreak(second.workspace().session()), "Break crossed terminal ownership or failed");
}

// The second line: a Break, Disconnect refusing one, and Restart's new session with its own.
Task<> disconnectThenRestart(AppModel &model, TerminalWindowController &second)
{
    model.activate(second);
    const QPointer<TerminalSession> session = model.session();
    require(sendBreak(session), "Second serial Break unavailable");
    Task<> answered = waitFor(session, pendingWait, breakAnswered);
    co_await answered;
    require(!breakErrorSet(session) && canSendBreak(session), "Second serial Break failed");

    session->stop();
    Task<> ended = mousePresetWait(*session);
    co_await ended;
    require(!canSendBreak(session) && !sendBreak(session), "Ended serial accepted Break");

    model.reconnect();
    const QPointer<TerminalSession> restarted = model.session();
    // The ended session may be gone already, and its address taken again.
    require(restarted && restarted.data() != session.data(), "Serial Restart failed");
    Task<> ready = waitFor(restarted, capabilityWait, canSendBreak);
    co_await ready;
    require(canSendBreak(restarted) && sendBreak(restarted), "Restart lost serial capability");
    Task<> restartAnswered = waitFor(restarted, pendingWait, breakAnswered);
    co_await restartAnswered;
    require(!breakErrorSet(restarted), "Restart Break failed");
}

Task<> realLines(AppModel &model, const std::string &directory, const std::vector<std::string> &devices)
{
    Task<std::vector<QPointer<TerminalWindowController>>> opening = openPseudoSerials(model, devices);
    const std::vector<QPointer<TerminalWindowController>> controllers = co_await opening;
    Task<> active = breakFollowsActiveSession(model, *controllers[0], *controllers[1]);
    co_await active;
    Task<> restart = disconnectThenRestart(model, *controllers[1]);
    co_await restart;
    printLine("PASS two real pseudo-serial sessions, active-session ownership/draft isolation, one in-flight "
              "request, driver result, Disconnect/ended no-op and fresh Restart capability");

    model.activate(*controllers[0]);
    controllers[0]->showEventLog();
    EventLogWindowController *eventLog = controllers[0]->eventLogController();
    // Without it the capture would take whichever window comes first.
    require(eventLog, "Serial Event Log did not open");
    Task<> captured = captureAppearancePair(&eventLog->window(), directory, "serial-break-log", focused);
    co_await captured;
}

// A fake helper whose driver fails the Break or never answers it; the session runs on.
Task<> simulatedDriver(AppModel &model, const std::string &directory, const DriverMode &mode)
{
    const std::string name = mode.name;
    ScriptFixtureLaunch launch{
        .script = std::string(serialBreakHelperScript()),
        .argument = name,
        .title = "Serial " + name + " fixture",
        .flags = {.nativeSerial = true},
        .sshServerIdentity = std::nullopt,
        .missingWindow = "Simulated serial control missing",
        .readyText = std::string(serialBreakReadyText),
    };
    Task<ScriptFixture> launching = launchScriptFixture(model, std::move(launch));
    const ScriptFixture fixture = co_await launching;
    const QPointer<TerminalSession> session = fixture.session;
    Task<> ready = waitFor(session, capabilityWait, canSendBreak);
    co_await ready;
    require(sendBreak(session), "Simulated serial control missing");
    Task<> diagnosed = waitFor(session, diagnosticWait, breakErrorSet);
    co_await diagnosed;
    require(breakErrorSet(session) && session->isRunning() &&
                canSendBreak(session) == mode.breakStaysAvailable,
            "Driver error/timeout state incorrect");
    TerminalWindowController *controller = model.terminalController();
    require(controller, "Simulated serial control missing");
    Task<> captured = captureAppearancePair(controller->window(), directory, "serial-break-" + name, focused);
    co_await captured;
    session->stop();
    Task<> ended = mousePresetWait(*session);
    co_await ended;
}

// A local shell, and a serial session whose line never opened, kept with its ended helper.
Task<> sessionsWithoutBreak(AppModel &model)
{
    model.localTerminal();
    const QPointer<TerminalSession> local = model.session();
    require(local && !canSendBreak(local) && !sendBreak(local), "Local Terminal accepted serial Break");
    local->stop();
    Task<> localEnded = mousePresetWait(*local);
    co_await localEnded;

    const bool opened = model.connect(serialProfile("Missing serial", missingDevice));
    const QPointer<TerminalSession> failed = model.session();
    require(opened && failed, "Missing serial fixture did not open retained terminal");
    Task<> failedEnded = mousePresetWait(*failed);
    co_await failedEnded;
    require(!canSendBreak(failed) && !sendBreak(failed), "Failed serial accepted Break");
}

Task<> serialBreakRun(AppModel &model, std::string directory)
{
    const std::vector<std::string> devices = readSerialBreakDevices();
    kit::posix::createFolders(directory);
    Task<> real = realLines(model, directory, devices);
    co_await real;
    for (const DriverMode &mode : driverModes) {
        Task<> simulated = simulatedDriver(model, directory, mode);
        co_await simulated;
    }
    Task<> refusals = sessionsWithoutBreak(model);
    co_await refusals;
    printLine("PASS injected driver-error/timeout diagnostics retain running output, local and failed/ended "
              "sessions reject Break");

    model.showConfiguration(false);
    model.setCategory("Connection/Serial");
    Task<> captured =
        captureAppearancePair(model.configurationWindow(), directory, "serial-configuration", focused);
    co_await captured;
    model.disconnectAll();
}

} // namespace

Task<> serialBreakSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> scenario = serialBreakRun(model, directory);
    co_await concludeSnapshotScenario(model, std::move(scenario), "SNAPSHOT done " + directory);
}

} // namespace app::verification
