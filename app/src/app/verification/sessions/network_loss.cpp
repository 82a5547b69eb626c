/*
 * The "network-loss" and "network-stall" self-tests (networkLossSelftest in core/suite_entries.h):
 * a Raw session through the connection helper to the driver's loopback peer, which resets the
 * connection or falls silent (then the stall probe, stall_probe.h, and a Disconnect). The window
 * must keep the pre-loss output and the diagnostic with its helper reaped; Restart must wait for
 * the reaping, keep the terminal and the draft when it fails before a helper starts, and later
 * reopen the recorded destination in the same window, whose clean end closes it. The first
 * failure ends the run.
 */
#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/bounded_wait.h"
#include "app/verification/core/decoy_draft.h"
#include "app/verification/core/find_canvas.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/sessions/network_loss_fixture.h"
#include "app/verification/sessions/stall_probe.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <QObject>
#include <QPointer>

#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait lossWait{200, 25ms};

constexpr char beforeLoss[] = "BEFORE_NETWORK_LOSS";
constexpr char stallReady[] = "STALL_PEER_READY";
constexpr char resetLine[] = "Connection reset by peer";
constexpr char afterRestart[] = "AFTER_NETWORK_RESTART";
constexpr char roundTripDone[] = "RESTART_ROUND_TRIP_OK";

constexpr char notOpened[] = "Network-loss terminal did not open";
constexpr char notPainted[] = "Initial loopback output did not paint while the first helper was running";
constexpr char notSilent[] = "Loopback peer did not enter its silent phase";
constexpr char restartTooEarly[] = "Restart became available before Disconnect finished";
constexpr char replacedWhileReaping[] =
    "Restart replaced a terminal while its previous helper was still shutting down";
constexpr char notReaped[] = "First connection did not reap its helper and close both PTY descriptors";
constexpr char outputLost[] = "First connection did not retain the expected output in the visible terminal: ";
constexpr char notUserDisconnect[] = "Explicit Disconnect from the stall did not finish as a user disconnect";
constexpr char restartUnavailable[] = "Restart Session unavailable after the network loss";
constexpr char failureNotShown[] = "Failed Restart did not show its diagnostic in the retained terminal: ";
constexpr char notDistinct[] = "Restart did not open a distinct live connection in the original window";
constexpr char noRoundTrip[] = "Restarted terminal did not complete a fresh round trip";
constexpr char notClean[] = "Restarted connection did not exit cleanly and release its terminal: ";

// What the checks read of a session's end.
struct SessionFacts {
    std::string state;
    pid_t processID = -1;
    bool hasExitStatus = false;
    bool running = false;
    int descriptor = -1;
    int slaveGuard = -1;

    bool hasChild() const { return processID > 0 || hasExitStatus; }
    bool released() const { return descriptor < 0 && slaveGuard < 0; }
    bool open() const { return descriptor >= 0 && slaveGuard >= 0; }
};

SessionFacts factsOf(const TerminalSession &session)
{
    return {session.state(),     session.processID(),  session.exitStatus().has_value(),
            session.isRunning(), session.descriptor(), session.slaveGuard()};
}

// A session whose facts outlive it: a window that closes on a clean end takes its session along,
// and the session has announced how it ended (its last state, set once the end was handled) by then.
class WatchedSession {
public:
    explicit WatchedSession(TerminalSession &session)
        : session_(&session), last_(std::make_shared<SessionFacts>(factsOf(session)))
    {
        QObject::connect(&session, &TerminalSession::stateChanged, &session,
                         [last = last_, &session] { *last = factsOf(session); });
    }

    TerminalSession *live() const { return session_.data(); }
    SessionFacts facts() const { return session_ ? factsOf(*session_) : *last_; }

private:
    QPointer<TerminalSession> session_;
    std::shared_ptr<SessionFacts> last_;
};

// What the run captured after its first connect.
struct LossRun {
    AppModel &model;
    bool stall;
    const TerminalWindowController *controllerIdentity;
    QPointer<TerminalWindowController> controller;
    QPointer<QWidget> window;
    WatchedSession first;
};

// The text the session's canvas in the captured window drew last; empty without one.
std::string visibleText(const LossRun &run, const TerminalSession *session)
{
    const TerminalCanvas *canvas = session ? findCanvas(run.window, session) : nullptr;
    return canvas ? canvas->visibleText() : std::string();
}

Task<bool> waitForVisible(const LossRun &run, WatchedSession session, std::vector<std::string_view> parts)
{
    Task<bool> shown = waitBounded(lossWait, [&run, session, parts] {
        const std::string text = visibleText(run, session.live());
        return std::ranges::all_of(parts,
                                   [&text](std::string_view part) { return containsText(text, part); });
    });
    co_return co_await shown;
}

Task<bool> waitUntilEnded(WatchedSession session)
{
    Task<bool> ended = waitBounded(lossWait, [session] {
        const SessionFacts facts = session.facts();
        return !facts.hasChild() && !facts.running;
    });
    co_return co_await ended;
}

bool configurationHidden(const AppModel &model)
{
    const QWidget *configuration = model.configurationWindow();
    return !configuration || !configuration->isVisible();
}

bool showsFirstSession(const LossRun &run)
{
    return run.controller && &run.controller->workspace().session() == run.first.live();
}

// Steps 1 to 5: the port, the profile, the restart log folder and the first connect.
LossRun openFixture(AppModel &model, bool stall, const std::filesystem::path &logFolder)
{
    const std::uint16_t port = networkLossFixturePort(environmentValue(networkLossPortVariable));
    kit::ConnectionProfile profile = networkLossProfile(port);
    makeRestartLogFolder(logFolder);
    logToRestartFolder(profile, logFolder);
    const bool connected = model.connect(profile);
    TerminalWindowController *controller = model.terminalController();
    require(connected && controller && controller->window(), notOpened);
    return LossRun{model,
                   stall,
                   controller,
                   controller,
                   controller->window(),
                   WatchedSession(controller->workspace().session())};
}

// Steps 6 and 7.
Task<> firstConnection(LossRun &run)
{
    Task<bool> painted = waitForVisible(run, run.first, {beforeLoss});
    const bool shown = co_await painted;
    TerminalSession *session = run.first.live();
    require(shown && session && session->isRunning() && session->hasChildProcess() &&
                factsOf(*session).open(),
            notPainted);
    session->input(run.stall ? "acknowledge-before-stall\r" : "acknowledge-before-reset\r");
}

// Steps 8 to 12: the probe on the silent peer, then a Disconnect that Restart must wait for.
Task<> stalledConnection(LossRun &run)
{
    Task<bool> silent = waitForVisible(run, run.first, {stallReady});
    const bool ready = co_await silent;
    require(ready, notSilent);
    Task<> probe = exerciseStalledWindow(run.model, run.window, run.first.live());
    co_await probe;
    TerminalSession *session = run.first.live();
    require(session && run.controller, restartTooEarly);
    session->stop();
    require(session->hasChildProcess() && !run.model.canReconnect() &&
                !run.controller->workspace().canReconnect(),
            restartTooEarly);
    run.model.reconnect();
    require(showsFirstSession(run), replacedWhileReaping);
    printLine("PASS Restart waits for the disconnected helper to be reaped");
}

// Steps 13 to 15.
Task<> lossObserved(LossRun &run)
{
    Task<bool> reaped = waitUntilEnded(run.first);
    const bool ended = co_await reaped;
    require(ended && run.first.facts().released(), notReaped);

    Task<bool> retained = waitForVisible(run, run.first, {beforeLoss, run.stall ? stallReady : resetLine});
    const bool shown = co_await retained;
    const bool kept = shown && run.window && run.window->isVisible() &&
                      run.model.terminalController() == run.controller.data() && showsFirstSession(run) &&
                      configurationHidden(run.model);
    if (!kept)
        throw kit::ProfileError(outputLost + engineText(QPointer<TerminalSession>(run.first.live())));

    if (run.stall) {
        require(run.first.facts().state == "Disconnected" &&
                    !containsText(visibleText(run, run.first.live()), resetLine),
                notUserDisconnect);
        printLine(
            "PASS Disconnect retains the stalled session's output, reaps its helper and closes both PTY "
            "descriptors");
    } else {
        printLine("PASS TCP reset retains the pre-loss output and reset diagnostic in the visible clean-only "
                  "terminal; helper reaped and both PTY descriptors closed");
    }
}

// Steps 16 and 17: the canvas's Restart Session action, with the decoy in the draft.
std::function<void()> restartAction(LossRun &run, const kit::ConnectionProfile &decoy)
{
    run.model.setDraft(decoy);
    const TerminalWindowController *current = run.model.terminalController();
    const TerminalCanvas *canvas = findCanvas(run.window, run.first.live());
    require(current && current->workspace().canReconnect() && run.controller &&
                run.controller->workspace().canReconnect() && canvas && canvas->restartSession,
            restartUnavailable);
    return canvas->restartSession;
}

// Steps 18 to 20: the log folder moved away, so the restart fails opening its log.
void failedRestart(LossRun &run, const std::function<void()> &restart, const kit::ConnectionProfile &decoy,
                   const std::filesystem::path &logFolder)
{
    std::filesystem::rename(logFolder, movedRestartLogFolder(logFolder));
    restart();
    const TerminalSession *session = run.first.live();
    const std::string state = session ? session->state() : std::string();
    const bool reported = session && showsFirstSession(run) && run.window && run.window->isVisible() &&
                          configurationHidden(run.model) && run.model.draft() == decoy &&
                          state.starts_with("Restart failed:") && !session->eventLog().events().empty() &&
                          session->eventLog().events().back().message == state &&
                          containsText(visibleText(run, session), beforeLoss) && run.model.canReconnect();
    require(reported, failureNotShown + state);
    printLine(
        "PASS Restart startup failure preserves the terminal and Configuration draft and records the reason");
}

// Steps 21 to 28: the folder back, the same action again, a new helper in the same window.
Task<> successfulRestart(LossRun &run, std::function<void()> restart, std::filesystem::path logFolder)
{
    std::filesystem::rename(movedRestartLogFolder(logFolder), logFolder);
    restart();
    require(run.controller, notDistinct);
    TerminalSession &restarted = run.controller->workspace().session();
    const SessionFacts first = run.first.facts();
    require(&restarted != run.first.live() && run.controller->window() == run.window.data() &&
                run.model.terminalController() == run.controller.data() && first.processID < 1 &&
                !first.hasExitStatus && first.released(),
            notDistinct);
    const WatchedSession next(restarted);

    Task<bool> reopened = waitForVisible(run, next, {afterRestart});
    const bool shown = co_await reopened;
    const TerminalSession *live = next.live();
    require(shown && live && live->isRunning() && live->hasChildProcess() && factsOf(*live).open(),
            notDistinct);

    next.live()->input("verify-restarted-peer\r");
    Task<bool> answered = waitForVisible(run, next, {roundTripDone});
    const bool roundTrip = co_await answered;
    require(roundTrip && !containsText(visibleText(run, next.live()), resetLine), noRoundTrip);
    printLine(
        "PASS Restart Session uses the captured loopback destination, reuses the window and exchanges fresh "
        "data with a new helper");

    next.live()->input("finish-restarted-peer\r\x04");
    Task<bool> ended = waitUntilEnded(next);
    const bool finished = co_await ended;
    const SessionFacts last = next.facts();
    require(finished && last.released() && last.state == "Session ended" &&
                !run.model.isListed(run.controllerIdentity),
            notClean + last.state);
    printLine(
        "PASS normal EOF after reconnect reaps the new helper, closes its PTY and honors the clean-only exit "
        "policy");
}

Task<> networkLossChecks(AppModel &model, bool stall)
{
    const std::filesystem::path logFolder = restartLogFolder(model);
    LossRun run = openFixture(model, stall, logFolder);
    Task<> connected = firstConnection(run);
    co_await connected;
    if (stall) {
        Task<> stalled = stalledConnection(run);
        co_await stalled;
    }
    Task<> observed = lossObserved(run);
    co_await observed;

    const kit::ConnectionProfile decoy = decoyDraft();
    const std::function<void()> restart = restartAction(run, decoy);
    failedRestart(run, restart, decoy, logFolder);
    Task<> restarted = successfulRestart(run, restart, logFolder);
    co_await restarted;
}

} // namespace

Task<> networkLossSelftest(AppModel &model, bool stall)
{
    Task<> concluded = concludeSelftestScenario(model, networkLossChecks(model, stall));
    co_await concluded;
}

} // namespace app::verification
