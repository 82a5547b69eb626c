/*
 * The "left-scrollbar" self-test, its entry and first phase: the scrollbar side through Save,
 * Load, a reload and Default Settings into a Local Terminal at 18-point Menlo; a live Cancel, a
 * live Apply to the right that keeps the grid, the frame and the kernel's size of the shell's
 * terminal, Duplicate and a captured Restart keeping the side against the draft. Then the
 * pointer phase (scrollbar_pointer_checks.h) and the history phase without and with the sunken
 * edge (scrollbar_history.h).
 */
#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/find_canvas.h"
#include "app/verification/core/launch_round_trip.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/windowbehaviour/scrollbar_control.h"
#include "app/verification/windowbehaviour/scrollbar_history.h"
#include "app/verification/windowbehaviour/scrollbar_pointer_checks.h"
#include "app/verification/windowbehaviour/typed_window_requests.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <QPointer>
#include <QRect>

#include <string>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr auto settlePause = 100ms;

TerminalOptionsChange scrollbarLeft(bool left)
{
    return [left](kit::TerminalOptions &options) { options.scrollbarOnLeft = left; };
}

kit::ConnectionProfile scrollbarProfile()
{
    kit::ConnectionProfile profile("Left scrollbar", kit::ConnectionKind::ssh,
                                   "left-scrollbar.example.invalid", std::nullopt, "", "", 9600);
    changeTerminal(profile, scrollbarLeft(true));
    changeTerminal(profile, [](kit::TerminalOptions &options) {
        options.font = kit::TerminalFont{"Menlo-Regular", 18};
    });
    return profile;
}

// The Local Terminal as first laid out: what every later step compares with.
struct SideRun {
    QPointer<TerminalWindowController> first;
    QPointer<TerminalHostWindow> window;
    QPointer<TerminalSession> session;
    QPointer<TerminalCanvas> canvas;
    QRect frame;
    int columns = 0;
    int rows = 0;

    bool gridAndFrameKept() const
    {
        return session && session->columns() == columns && session->rows() == rows && window &&
               window->frameGeometry() == frame;
    }
};

// Steps 2 to 6.
void persistence(AppModel &model, const kit::ConnectionProfile &profile)
{
    require(survivesSaveLoadReload(model, profile), "Scrollbar Save/Load/reload failed");
    saveAsDefaultSettings(model, model.draft());
    const AppModel third;
    require(third.draft().terminalOptions().scrollbarOnLeft, "Scrollbar defaults lost");
}

// Steps 7 to 11: the Local Terminal from the draft, its text right of the left scrollbar.
Task<SideRun> localTerminal(AppModel &model)
{
    model.localTerminal();
    SideRun run;
    run.first = model.terminalController();
    run.window = run.first ? run.first->window() : nullptr;
    require(run.window, "Local scrollbar terminal missing");
    co_await pause(settlePause);
    run.session = run.first ? &run.first->workspace().session() : nullptr;
    run.canvas = run.window && run.session ? findCanvas(run.window, run.session) : nullptr;
    require(run.canvas, "Local scrollbar canvas missing");
    run.frame = run.window->frameGeometry();
    scrollbarControl(*run.canvas);
    run.columns = run.session->columns();
    run.rows = run.session->rows();
    require(run.canvas->geometry().textOriginX() == 20, "Local left margin missing");
    co_return run;
}

// Steps 12 to 17: Cancel keeps the side; Apply moves the scrollbar alone, and the same shell
// still answers with the same kernel size.
Task<> liveSideChanges(AppModel &model, SideRun run)
{
    model.changeSettings();
    updateDraftOptions(model, scrollbarLeft(false));
    model.cancelConfiguration();
    require(run.session && run.session->options().scrollbarOnLeft, "Cancel changed scrollbar side");

    applyLive(model, scrollbarLeft(false));
    co_await pause(settlePause);
    require(run.canvas, "Local scrollbar canvas missing");
    scrollbarControl(*run.canvas);
    require(run.canvas->geometry().textOriginX() == 4 && run.gridAndFrameKept(),
            "Live side change moved/resized terminal grid or window");

    run.session->input("printf 'SCROLL_%s_OK\\n' SIDE; stty size\r");
    Task<bool> shown = markerShown(*run.session, "SCROLL_SIDE_OK", {100, 25ms});
    co_await shown;
    const std::string sizeLine = std::to_string(run.rows) + " " + std::to_string(run.columns);
    require(run.session && run.session->isRunning() &&
                containsText(engineText(run.session), "SCROLL_SIDE_OK") &&
                containsText(engineText(run.session), sizeLine),
            "Live scrollbar edit lost PTY/output or actual tty size");
}

// Steps 18 to 25: back to the left live, the draft then saying right; Duplicate and Restart
// take what the window captured.
Task<> duplicateAndRestart(AppModel &model, SideRun run)
{
    applyLive(model, scrollbarLeft(true));
    updateDraftOptions(model, scrollbarLeft(false));
    const bool duplicated = model.duplicateSession();
    const QPointer<TerminalWindowController> duplicate = model.terminalController();
    require(duplicated && duplicate && duplicate != run.first &&
                duplicate->workspace().session().options().scrollbarOnLeft,
            "Duplicate lost captured side");
    TerminalSession &copy = duplicate->workspace().session();
    copy.stop();
    Task<> copyEnded = mousePresetWait(copy);
    co_await copyEnded;

    duplicate->window()->close();
    model.activate(*run.first);
    run.session->stop();
    Task<> firstEnded = mousePresetWait(*run.session);
    co_await firstEnded;
    model.reconnect();
    const QPointer<TerminalSession> restarted = &run.first->workspace().session();
    require(restarted != run.session && restarted->options().scrollbarOnLeft && run.window &&
                run.window->frameGeometry() == run.frame,
            "Captured Restart lost side or window frame");
    restarted->stop();
    Task<> restartedEnded = mousePresetWait(*restarted);
    co_await restartedEnded;
    run.window->close();
    printLine(
        "PASS scrollbar Save/Load/defaults/Local Terminal/live Cancel/Apply/Duplicate/distinct captured "
        "Restart with unchanged window/grid and actual PTY size/output");
}

// The pointer phase from the profile's options, then the history phase without and with the
// sunken edge.
Task<> pointerAndHistory(AppModel &model, kit::TerminalOptions options)
{
    Task<> pointer = scrollbarPointerChecks(model, std::move(options));
    co_await pointer;
    for (const bool sunkenEdge : {false, true}) {
        Task<> history = checkScrollbarHistoryAndOpen(model, sunkenEdge);
        co_await history;
    }
}

Task<> leftScrollbarRun(AppModel &model)
{
    const kit::ConnectionProfile profile = scrollbarProfile();
    persistence(model, profile);
    Task<SideRun> opening = localTerminal(model);
    const SideRun run = co_await opening;
    Task<> live = liveSideChanges(model, run);
    co_await live;
    Task<> copies = duplicateAndRestart(model, run);
    co_await copies;
    Task<> later = pointerAndHistory(model, profile.terminalOptions());
    co_await later;
}

} // namespace

Task<> leftScrollbarChecks(AppModel &model, bool)
{
    co_await concludeSelftestScenario(model, leftScrollbarRun(model));
}

} // namespace app::verification
