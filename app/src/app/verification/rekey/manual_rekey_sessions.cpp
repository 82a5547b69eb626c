/*
 * The "manual-rekey" suite's first phase (manual_rekey_run.h): two pinned SSH command sessions
 * through the real helper, each exchange requested through the session and waited for, the
 * ownership, draft, traffic, end, Restart, store and trust checks, then the Event Log captures.
 */
#include "app/application/app_model.h"
#include "app/eventlog/event_log_window.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/bounded_wait.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/verification/rekey/manual_rekey_fixture.h"
#include "app/verification/rekey/manual_rekey_run.h"
#include "app/verification/rekey/pinned_rekey_profile.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"
#include "kit/files/posix_file.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait readyRounds{400, 20ms};
constexpr BoundedWait completedRounds{400, 20ms};

// Prints MANUAL_READY, reads one line and prints it back after AFTER_, then ends.
constexpr char remoteCommand[] = "printf 'MANUAL_READY\\n'; read line; printf 'AFTER_%s\\n' \"$line\"";
constexpr char completedLine[] = "Repeat key exchange completed";
constexpr char crossedOwnership[] = "Manual rekey crossed ownership or changed limits";
constexpr char firstPass[] =
    "PASS three actual SSH sessions: capability/completed exchanges, one pending request, "
    "ownership/draft isolation, post-rekey traffic, ended rejection, distinct captured "
    "Restart and unchanged store/trust";

kit::ConnectionProfile manualProfile(const ManualRekeyFixture &fixture, int index)
{
    return pinnedRekeyProfile("Manual SSH " + std::to_string(index),
                              {fixture.port, fixture.privateKeyPath, fixture.fingerprint}, remoteCommand,
                              {"17", "32M"});
}

TerminalSession &current(const QPointer<TerminalWindowController> &window)
{
    require(window != nullptr, "Manual SSH did not launch");
    return window->workspace().session();
}

bool logged(const TerminalSession &session, const std::function<bool(const std::string &)> &matches)
{
    const auto &events = session.eventLog().events();
    return std::ranges::any_of(events,
                               [&](const kit::SessionEvent &event) { return matches(event.message); });
}

// Until the window's current session (read afresh each round: a restart replaces it) offers the
// exchange, the helper's own questions answered empty on the way.
Task<> ready(QPointer<TerminalWindowController> window)
{
    Task<bool> offered = waitBounded(readyRounds, [window] {
        answerLocalQuestion(*window, "Unexpected manual rekey credential request");
        return current(window).nativeRequests().canRepeatKeyExchange();
    });
    require(co_await offered, "SSH rekey did not become ready");
}

Task<> completed(QPointer<TerminalSession> session)
{
    Task<bool> settled = waitBounded(
        completedRounds, [session] { return !session || !session->nativeRequests().rekeyPending(); });
    co_await settled;
    const bool done =
        session && !session->nativeRequests().rekeyPending() && !session->nativeRequests().rekeyError() &&
        logged(*session, [](const std::string &m) { return m == completedLine; }) && session->isRunning();
    require(done, "Manual exchange did not complete");
}

std::string storeBytes()
{
    const char *store = std::getenv("APP_STORE");
    require(store != nullptr, "Missing manual rekey store");
    const std::optional<std::string> bytes = readWholeFile(store);
    if (!bytes)
        throw kit::ProfileError(std::string("The saved-sessions file ") + store + " cannot be read.");
    return *bytes;
}

Task<> openBoth(ManualRekeyRun &run, const ManualRekeyFixture &fixture)
{
    AppModel &model = *run.model;
    for (int index = 0; index < 2; ++index) {
        kit::ConnectionProfile profile = manualProfile(fixture, index);
        model.save(profile);
        const bool launched = model.connect(profile);
        const QPointer<TerminalWindowController> window = model.terminalController();
        require(launched && window, "Manual SSH did not launch");
        Task<> offered = ready(window);
        co_await offered;
        run.windows.push_back(window);
        run.profiles.push_back(std::move(profile));
    }
}

// The input's line comes back after AFTER_, and the command ends.
Task<> answerAndEnd(TerminalWindowController &window, TerminalSession &session, const std::string &line)
{
    session.input(line + "\n");
    Task<> ended = sshSessionWait(window, "AFTER_" + line, true);
    co_await ended;
}

// A request on window 0's session, with the draft turned serial, touches neither window 1's
// session nor window 0's captured profile; the command then ends and refuses another request.
Task<> firstSession(ManualRekeyRun &run)
{
    AppModel &model = *run.model;
    model.activate(*run.windows[0]);
    model.updateDraft([](kit::ConnectionProfile &draft) { draft.kind = kit::ConnectionKind::serial; });
    const QPointer<TerminalSession> a = &current(run.windows[0]);
    const bool first = a->nativeRequests().repeatKeyExchange();
    const bool second = a->nativeRequests().repeatKeyExchange();
    require(first && !second, "Rekey missing or duplicate pending request accepted");
    Task<> exchanged = completed(a);
    co_await exchanged;

    require(!logged(current(run.windows[1]),
                    [](const std::string &m) {
                        return m.find("at user request") != std::string::npos || m == completedLine;
                    }),
            crossedOwnership);
    require(run.windows[0]->workspace().profile == run.profiles[0], crossedOwnership);

    Task<> traffic = answerAndEnd(*run.windows[0], *a, "FIRST");
    co_await traffic;
    require(a && !a->nativeRequests().canRepeatKeyExchange() && !a->nativeRequests().repeatKeyExchange(),
            "Ended SSH accepted manual rekey");
}

// Window 1's own exchange, then Restart with limits "0" in the draft: the captured profile and a
// new session whose exchange is fresh.
Task<> secondSessionAndRestart(ManualRekeyRun &run)
{
    AppModel &model = *run.model;
    const QPointer<TerminalWindowController> window = run.windows[1];
    model.activate(*window);
    const QPointer<TerminalSession> b = &current(window);
    require(b->nativeRequests().repeatKeyExchange(), "Second SSH rekey missing");
    Task<> exchanged = completed(b);
    co_await exchanged;
    Task<> traffic = answerAndEnd(*window, *b, "SECOND");
    co_await traffic;

    model.updateDraft([](kit::ConnectionProfile &draft) {
        kit::ConnectionOptions options = draft.connectionOptions();
        options.sshRekeyMinutes = "0";
        draft.setConnectionOptions(std::move(options));
    });
    model.updateDraft([](kit::ConnectionProfile &draft) {
        kit::ConnectionOptions options = draft.connectionOptions();
        options.sshRekeyData = "0";
        draft.setConnectionOptions(std::move(options));
    });
    TerminalWindowController *restarting = model.terminalController();
    require(restarting && restarting->workspace().canReconnect(), "Retained SSH cannot Restart");
    model.reconnect();
    const QPointer<TerminalSession> c = &current(window);
    require(c != b && window->workspace().profile == run.profiles[1], "Restart lost captured rekey profile");
    Task<> offered = ready(window);
    co_await offered;
    require(c && c->nativeRequests().repeatKeyExchange(), "Restarted SSH has no fresh capability");
    Task<> again = completed(c);
    co_await again;
    Task<> restartTraffic = answerAndEnd(*window, *c, "RESTART");
    co_await restartTraffic;
}

Task<> captureEventLog(ManualRekeyRun &run)
{
    TerminalWindowController &window = *run.windows[1];
    window.showEventLog();
    EventLogWindowController *log = window.eventLogController();
    Task<> pair = captureAppearancePair(log ? &log->window() : nullptr, run.directory, "manual-rekey-log",
                                        PairCapture{.requireFocus = true, .keyAndSettle = std::nullopt});
    co_await pair;
}

} // namespace

Task<> realSessionPhase(ManualRekeyRun &run)
{
    const ManualRekeyFixture fixture = readManualRekeyFixture();
    kit::posix::createFolders(run.directory);
    Task<> opened = openBoth(run, fixture);
    co_await opened;
    const std::string snapshot = storeBytes();
    Task<> first = firstSession(run);
    co_await first;
    Task<> second = secondSessionAndRestart(run);
    co_await second;
    require(storeBytes() == snapshot && sshTrustUntouched(*run.model),
            "Manual command mutated profiles or trust");
    printLine(firstPass);
    Task<> captured = captureEventLog(run);
    co_await captured;
}

} // namespace app::verification
