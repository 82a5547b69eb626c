/*
 * The "window-level" self-test, its entry and first six phases: the keep-on-top option through
 * Save, Load, a reload and Default Settings into a floating Local Terminal; Duplicate keeping the
 * captured policy against the draft, a live Cancel and Apply, the Event Log and Change Settings,
 * and the last floating policy turned off. Every level is read from the window itself. The run
 * goes on in window_level_restart.cpp.
 */
#include "app/application/app_model.h"
#include "app/eventlog/event_log_window.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/launch_round_trip.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/windowbehaviour/typed_window_requests.h"
#include "app/verification/windowbehaviour/window_level_run.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait levelChange{30, 20ms};

kit::ConnectionProfile levelProfile()
{
    kit::ConnectionProfile profile("Window level", kit::ConnectionKind::ssh, "window-level.example.invalid",
                                   std::nullopt, "", "", 9600);
    changeTerminal(profile, keepOnTop(true));
    return profile;
}

QWidget *eventLogWindow(const QPointer<TerminalWindowController> &controller)
{
    EventLogWindowController *log = controller ? controller->eventLogController() : nullptr;
    return log ? &log->window() : nullptr;
}

// Phase 1: Save, Load, a second model's reload, then the Default Settings a third model starts from.
void persistence(AppModel &model, const kit::ConnectionProfile &profile)
{
    require(survivesSaveLoadReload(model, profile), "Window-level Save/Load/reload failed");
    saveAsDefaultSettings(model, model.draft());
    const AppModel third;
    require(third.draft().terminalOptions().keepWindowOnTop, "Window-level defaults lost");
}

// Phase 2: a Local Terminal from the draft floats, the configuration window too (hidden or not),
// and its shell prints the ready marker; the frame is recorded then.
Task<WindowLevelRun> floatingLocalTerminal(AppModel &model, kit::ConnectionProfile profile)
{
    model.localTerminal();
    WindowLevelRun run(std::move(profile));
    run.first = model.terminalController();
    run.firstWindow = run.first ? run.first->window() : nullptr;
    require(run.first && isFloating(run.firstWindow) && isFloating(model.configurationWindow()),
            "Local Terminal did not float or Configuration became obscurable");
    run.firstSession = &run.first->workspace().session();
    run.firstSession->input("printf 'WINDOW_%s_READY\\n' LEVEL\r");
    Task<bool> shown = markerShown(*run.firstSession, "WINDOW_LEVEL_READY", {100, 25ms});
    co_await shown;
    require(run.firstWindow && run.firstSession && run.firstSession->isRunning() &&
                containsText(engineText(run.firstSession), "WINDOW_LEVEL_READY"),
            "Floating terminal has no live output");
    run.recordedFrame = run.firstWindow->frameGeometry();
    co_return run;
}

// Phase 3: with the draft saying off, Duplicate floats by what the first window captured, and a
// live Cancel on the duplicate changes nothing.
void duplicateAndCancel(AppModel &model, WindowLevelRun &run)
{
    editDraftKeepOnTop(model, false);
    const bool duplicated = model.duplicateSession();
    run.duplicate = model.terminalController();
    require(duplicated && run.duplicate && run.duplicate != run.first &&
                isFloating(windowOf(run.duplicate)) &&
                run.duplicate->workspace().session().options().keepWindowOnTop,
            "Duplicate lost captured floating policy");
    model.changeSettings();
    editDraftKeepOnTop(model, false);
    model.cancelConfiguration();
    require(run.duplicate && run.duplicate->workspace().session().options().keepWindowOnTop &&
                isFloating(windowOf(run.duplicate)),
            "Cancel changed floating terminal");
}

// Phase 4: a live Apply on the duplicate makes it alone normal.
Task<> liveApplyOnDuplicate(AppModel &model, WindowLevelRun run)
{
    applyLive(model, keepOnTop(false));
    const QPointer<TerminalWindowController> duplicate = run.duplicate;
    Task<bool> lowered = waitBounded(levelChange, [duplicate] { return isNormal(windowOf(duplicate)); });
    co_await lowered;
    require(isNormal(windowOf(run.duplicate)) && isFloating(run.firstWindow) &&
                isFloating(model.configurationWindow()) && run.firstSession &&
                run.firstSession->isRunning() && run.firstWindow->frameGeometry() == run.recordedFrame,
            "Live Apply changed another terminal, geometry or Configuration reachability");
}

// Phase 5: the first terminal's Event Log floats with it; Change Settings keeps the configuration
// window above it.
void eventLogAndChangeSettings(AppModel &model, const WindowLevelRun &run)
{
    model.activate(*run.first);
    run.first->showEventLog();
    require(isFloating(eventLogWindow(run.first)), "Floating Event Log hidden behind terminal");
    model.changeSettings();
    require(isFloating(model.configurationWindow()), "Change Settings fell below floating terminal");
}

// Phase 6: the last floating policy turned off brings every window back to normal, the session
// and the frame kept.
Task<> disableLastFloating(AppModel &model, WindowLevelRun run)
{
    editDraftKeepOnTop(model, false);
    model.applySettings();
    const QPointer<TerminalHostWindow> window = run.firstWindow;
    Task<bool> lowered = waitBounded(levelChange, [window] { return isNormal(window); });
    co_await lowered;
    require(isNormal(run.firstWindow) && isNormal(eventLogWindow(run.first)) &&
                isNormal(model.configurationWindow()) && run.firstSession &&
                &run.first->workspace().session() == run.firstSession.data() &&
                run.firstWindow->frameGeometry() == run.recordedFrame,
            "Disabling last floating policy failed to restore normal levels or replaced session");
}

Task<> windowLevelRun(AppModel &model)
{
    kit::ConnectionProfile profile = levelProfile();
    persistence(model, profile);
    Task<WindowLevelRun> opening = floatingLocalTerminal(model, std::move(profile));
    WindowLevelRun run = co_await opening;
    duplicateAndCancel(model, run);
    Task<> applied = liveApplyOnDuplicate(model, run);
    co_await applied;
    eventLogAndChangeSettings(model, run);
    Task<> disabled = disableLastFloating(model, run);
    co_await disabled;
    Task<> later = windowLevelRestartChecks(model, run);
    co_await later;
}

} // namespace

Task<> windowLevelChecks(AppModel &model, bool)
{
    co_await concludeSelftestScenario(model, windowLevelRun(model));
}

} // namespace app::verification
