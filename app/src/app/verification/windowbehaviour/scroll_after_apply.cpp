/*
 * The scroll position after a live Apply (scroll_after_apply.h). The shell's history and prompt
 * are read from its raw session log, whose last bytes are the prompt after the fixture line and
 * again after the shell redraws it when its PTY grows; the view's position is the screen view's
 * last scroll-bar report with the scroller's value, both moved only by the session's tick and the
 * canvas's draw, so each is polled.
 */
#include "app/verification/windowbehaviour/scroll_after_apply.h"

#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/report_text.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/serial_fixture.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_steps.h"
#include "app/verification/windowbehaviour/canvas_clicks.h"
#include "app/verification/windowbehaviour/scrollbar_control.h"
#include "app/verification/windowbehaviour/typed_window_requests.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/logging_options.h"

#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QWindow>

#include <filesystem>
#include <string>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

// Sets the prompt, prints 60 history lines, clears the screen and prints PICKME on its top row;
// printf gets its escapes as typed.
constexpr std::string_view redrawFixtureLine =
    "PS1='REDRAW> '; i=0; while [ $i -lt 60 ]; do echo HISTORY-$i; i=$((i+1)); done; "
    "printf '\\033[2J\\033[H%s%s\\r\\n' PICK ME\r";
static_assert(redrawFixtureLine.size() == 119);
constexpr std::string_view prompt = "REDRAW> ";
constexpr BoundedWait positionWait{100, 20ms};
constexpr auto quietPeriod = 250ms;

kit::TerminalOptions redrawOptions(bool edge, bool reset)
{
    kit::TerminalOptions options;
    options.textPadding = 16;
    options.sunkenEdge = edge;
    options.scrollbarOnLeft = true;
    options.setFlag(kit::TerminalFlag::scroll_on_disp, reset);
    options.initialDimensions = kit::TerminalDimensions(80, 24);
    options.font = kit::TerminalFont{"Menlo-Regular", 16};
    return options;
}

kit::LoggingOptions rawLog(const std::filesystem::path &path)
{
    kit::LoggingOptions logging;
    logging.mode = kit::SessionLogMode::raw;
    logging.path = path.string();
    logging.existingFile = kit::ExistingLogFile::ask;
    logging.flushFrequently = true;
    logging.includeHeader = false;
    return logging;
}

std::string logBytes(const std::filesystem::path &path)
{
    std::optional<std::string> bytes = readWholeFile(path.string());
    require(bytes.has_value(), "The session log could not be read: " + path.string());
    return std::move(*bytes);
}

bool endsWithPrompt(std::string_view bytes) { return bytes.ends_with(prompt); }

// The run's terminal and what its steps read.
struct RedrawRun {
    TerminalSession &session;
    TerminalHostWindow &window;
    TerminalCanvas &canvas;
    std::filesystem::path log;
};

RedrawRun openRedrawRun(AppModel &model, bool edge, bool reset)
{
    const std::filesystem::path log =
        model.dataFolder() / ("redraw-" + truthText(edge) + "-" + truthText(reset) + ".log");
    model.localTerminal(redrawOptions(edge, reset), rawLog(log));
    TerminalWindowController *controller = model.terminalController();
    if (controller && controller->window())
        layoutContent(*controller->window());
    TerminalSession *session = model.session();
    TerminalHostWindow *window = controller ? controller->window() : nullptr;
    require(session && window && window->terminalCanvas, "Missing local PTY canvas");
    return {*session, *window, *window->terminalCanvas, log};
}

// A repaint draws only a window the platform has exposed, which a busy machine may not have
// done yet when the shell is already finished.
bool exposed(const QWidget &window) { return window.windowHandle() && window.windowHandle()->isExposed(); }

// The history with its prompt, and PICKME selected by a double click.
Task<> fillAndSelect(RedrawRun &run)
{
    run.session.input(redrawFixtureLine);
    Task<bool> filled = waitBounded(positionWait, [&run] {
        const std::optional<std::string> bytes = readWholeFile(run.log.string());
        return bytes && endsWithPrompt(*bytes) && containsText(run.session.copy(true), "PICKME") &&
               run.session.screen().scrollPosition().start > 0 && exposed(run.window);
    });
    const bool ready = co_await filled;
    require(ready, "Fixture shell did not produce history and its prompt in a shown window");
    run.canvas.repaint();
    doubleClickCanvas(run.canvas, run.canvas.mapFrom(&run.window, run.canvas.cellCenterInWindow(1, 0)));
    require(run.session.copy(false) == "PICKME", "Missing native selection");
}

// The padding removed live, the PTY grown and the view sent to the oldest line, with no
// suspension in between, so the shell's redraw reaches the engine only after the move; the
// scroller and the PTY size it found.
struct AppliedView {
    QScrollBar *scroller = nullptr;
    GridSize pty;
};

AppliedView applyAndScrollToOldest(AppModel &model, RedrawRun &run, bool edge, bool reset)
{
    updateDraftOptions(model, [](kit::TerminalOptions &options) { options.textPadding = 0; });
    model.applySettings();
    layoutContent(run.window);
    const kit::TerminalOptions &options = run.session.options();
    const std::optional<GridSize> pty =
        run.session.descriptor() >= 0 ? kernelSize(run.session) : std::nullopt;
    auto *scroller = run.canvas.findChild<QScrollBar *>(QString(), Qt::FindDirectChildrenOnly);
    require(!model.connectionError() && model.session() == &run.session && options.textPadding == 0 &&
                options.sunkenEdge == edge && options.flag(kit::TerminalFlag::scroll_on_disp) == reset &&
                pty && pty->columns >= 81 && pty->rows >= 25 && scroller && run.canvas.scrollerHasAction(),
            "Live Apply failed");
    require(scroller->isEnabled() && !scroller->isHidden(), "Missing scrollback history");
    require(sendScrollerAction(run.canvas, 0), "Scrollbar action failed");
    return {scroller, *pty};
}

Task<bool> reaches(const RedrawRun &run, const QScrollBar &scroller, bool bottom)
{
    Task<bool> waiting = waitBounded(
        positionWait, [&run, &scroller, bottom] { return atPosition(run.session, scroller, bottom); });
    co_return co_await waiting;
}

// The four runs: without the edge, then with it; reset on, then off.
Task<> everyScrollRun(AppModel &model)
{
    for (const bool edge : {false, true})
        for (const bool reset : {true, false}) {
            Task<> run = scrollAfterApply(model, edge, reset);
            co_await run;
        }
}

} // namespace

bool viewAtEnd(const TerminalScreenView::ScrollPosition &position, double knob, bool bottom)
{
    const int latest = position.total - position.page;
    if (latest < 1)
        return false;
    return bottom ? position.start == latest && knob == 1.0 : position.start == 0 && knob == 0.0;
}

bool atPosition(const TerminalSession &session, const QScrollBar &scroller, bool bottom)
{
    return viewAtEnd(session.screen().scrollPosition(), scrollerDoubleValue(scroller), bottom);
}

Task<> scrollAfterApply(AppModel &model, bool edge, bool reset)
{
    RedrawRun run = openRedrawRun(model, edge, reset);
    const QPointer<TerminalSession> session = &run.session;
    const auto endRun = qScopeGuard([&model, session] {
        if (session)
            session->stop();
        if (TerminalWindowController *controller = model.terminalController())
            controller->window()->close();
    });
    Task<> filling = fillAndSelect(run);
    co_await filling;

    const std::string beforeApply = logBytes(run.log);
    model.changeSettings();
    const AppliedView applied = applyAndScrollToOldest(model, run, edge, reset);
    const QScrollBar &scroller = *applied.scroller;
    Task<bool> redrawn = waitBounded(positionWait, [&run, &scroller, &beforeApply, reset] {
        const std::string bytes = logBytes(run.log);
        return bytes.size() >= beforeApply.size() &&
               endsWithPrompt(std::string_view(bytes).substr(beforeApply.size())) &&
               atPosition(run.session, scroller, reset);
    });
    const bool matched = co_await redrawn;
    require(matched, "Prompt redraw or scrollback policy mismatch (border " + truthText(edge) + ", reset " +
                         truthText(reset) + ")");
    const std::string afterRedraw = logBytes(run.log);

    require(sendScrollerAction(run.canvas, 1), "Scrollbar action failed");
    Task<bool> latest = reaches(run, scroller, true);
    const bool returned = co_await latest;
    require(returned, "Could not return to the latest line");
    require(sendScrollerAction(run.canvas, 0), "Scrollbar action failed");
    Task<bool> oldest = reaches(run, scroller, false);
    co_await oldest;
    Task<> quiet = pause(quietPeriod);
    co_await quiet;
    require(atPosition(run.session, scroller, false) && logBytes(run.log) == afterRedraw,
            "Quiet PTY did not retain the oldest line");
    printLine("PASS border " + truthText(edge) + ", reset on display " + truthText(reset) + ", PTY " +
              std::to_string(applied.pty.columns) + "\u00D7" + std::to_string(applied.pty.rows) +
              ": prompt redraw and quiet scroll match engine and knob");
}

Task<> scrollAfterApplySelftest(AppModel &model, bool)
{
    Task<> runs = everyScrollRun(model);
    co_await concludeSelftestScenario(model, std::move(runs));
}

} // namespace app::verification
