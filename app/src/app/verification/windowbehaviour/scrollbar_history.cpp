/*
 * The scrollbar history phase (scrollbar_history.h) and the "left-scrollbar-history" self-test,
 * which runs it twice. The scroller is driven as a program drives it (scrollbar_control.h); the
 * view's position is read from the screen view's last scroll-bar report, which moves only on
 * the session's tick, so each move is polled.
 */
#include "app/verification/windowbehaviour/scrollbar_history.h"

#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/bounded_wait.h"
#include "app/verification/core/find_canvas.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/windowbehaviour/first_failure_selftest.h"
#include "app/verification/windowbehaviour/scrollbar_control.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/connection_profile.h"

#include <QPointer>
#include <QScrollBar>

#include <memory>
#include <string>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr const char *readyMarker = "SCROLL_HISTORY_READY";
constexpr const char *missingDevice = "/dev/cu.kestrune-scrollbar-nonexistent";
constexpr const char *deviceName = "kestrune-scrollbar-nonexistent";
constexpr BoundedWait viewMove{40, 25ms};

// The left scroller's x and the text origins hidden and shown, for the edge or none.
struct ExpectedGeometry {
    int scrollerX;
    double hiddenOrigin;
    double shownOrigin;
};

ExpectedGeometry expectedGeometry(bool sunkenEdge)
{
    return sunkenEdge ? ExpectedGeometry{2, 6, 22} : ExpectedGeometry{0, 4, 20};
}

kit::TerminalOptions historyOptions(bool sunkenEdge)
{
    kit::TerminalOptions options;
    options.scrollbarOnLeft = true;
    options.sunkenEdge = sunkenEdge;
    options.font = kit::TerminalFont{"Menlo-Regular", 18};
    return options;
}

kit::ConnectionProfile openProfile(const kit::TerminalOptions &options)
{
    kit::ConnectionProfile profile("Scrollbar Open", kit::ConnectionKind::serial, missingDevice, std::nullopt,
                                   "", "", 9600);
    profile.setTerminalOptions(options);
    profile.closeOnExit = kit::CloseOnExit::never;
    return profile;
}

void closeCurrentWindow(const AppModel &model)
{
    if (const TerminalWindowController *controller = model.terminalController())
        controller->window()->close();
}

// The history child in a new window, ready, its canvas found and 100 lines fed.
Task<TerminalCanvas *> showHistory(AppModel &model, TerminalSession &session)
{
    const auto ready = [&session] { return containsText(session.copy(true), readyMarker); };
    Task<bool> readying = waitBounded({100, 25ms}, ready);
    co_await readying;
    const TerminalWindowController *controller = model.terminalController();
    QWidget *window = controller ? controller->window() : nullptr;
    TerminalCanvas *canvas = window ? findCanvas(window, &session) : nullptr;
    require(canvas != nullptr, "History canvas missing");
    session.feed(historyText("History ", 100));
    co_await pause(150ms);
    co_return canvas;
}

Task<bool> viewStartsAt(const TerminalSession &session, int start)
{
    Task<bool> moving =
        waitBounded(viewMove, [&session, start] { return session.screen().scrollPosition().start == start; });
    co_return co_await moving;
}

// The scroller's own action to the oldest line, then back to the latest.
Task<QPointer<QScrollBar>> scrollThroughHistory(TerminalCanvas &canvas, const TerminalSession &session,
                                                const ExpectedGeometry &expected)
{
    QScrollBar &scroller = scrollbarControl(canvas);
    require(!scroller.isHidden() && scroller.isEnabled() && scroller.geometry().x() == expected.scrollerX &&
                canvas.scrollerHasAction(),
            "Left history scrollbar is not interactive");
    const bool handled = sendScrollerAction(canvas, 0);
    Task<bool> toOldest = viewStartsAt(session, 0);
    const bool atOldest = co_await toOldest;
    require(handled && atOldest, "Native history action failed");

    sendScrollerAction(canvas, 1);
    const TerminalScreenView::ScrollPosition position = session.screen().scrollPosition();
    const int latest = position.total - position.page;
    Task<bool> toLatest = viewStartsAt(session, latest);
    const bool atLatest = co_await toLatest;
    require(latest >= 1 && atLatest, "Native scrollbar did not return to the latest output");
    co_return QPointer<QScrollBar>(&scroller);
}

// Hidden by a live reconfiguration, then shown again with no pause. The checks
// hold the scroller found before hiding: a canvas that made a new one fails them.
Task<> hideAndShowAgain(TerminalCanvas &canvas, TerminalSession &session,
                        const QPointer<QScrollBar> &scroller, const ExpectedGeometry &expected,
                        kit::TerminalOptions options)
{
    options.setFlag(kit::TerminalFlag::scrollbar, false);
    session.reconfigure(options);
    co_await pause(100ms);
    scrollbarControl(canvas);
    require(canvas.geometry().textOriginX() == expected.hiddenOrigin && scroller &&
                scroller->geometry().width() == 0 && scroller->isHidden() && !scroller->isEnabled() &&
                session.options().scrollbarOnLeft,
            "Hidden left scrollbar geometry failed");

    options.setFlag(kit::TerminalFlag::scrollbar, true);
    session.reconfigure(options);
    scrollbarControl(canvas);
    require(canvas.geometry().textOriginX() == expected.shownOrigin && scroller &&
                scroller->geometry().x() == expected.scrollerX && scroller->isEnabled(),
            "Re-enabled scrollbar lost left side or interactivity");
}

// The serial Open of a missing device keeps the side and the helper's diagnostic.
Task<> failedOpenKeepsSide(AppModel &model, const kit::TerminalOptions &options)
{
    closeCurrentWindow(model);
    const bool opened = model.connect(openProfile(options));
    TerminalWindowController *controller = model.terminalController();
    require(opened && controller && controller->workspace().session().options().scrollbarOnLeft,
            "Open lost side");
    Task<> ending = mousePresetWait(controller->workspace().session());
    co_await ending;
    require(containsText(controller->workspace().session().copy(true), deviceName), "Open lost diagnostic");
    controller->window()->close();
    model.disconnectAll();
}

} // namespace

Task<> checkScrollbarHistoryAndOpen(AppModel &model, bool sunkenEdge)
{
    const kit::TerminalOptions options = historyOptions(sunkenEdge);
    const ExpectedGeometry expected = expectedGeometry(sunkenEdge);
    auto owned = std::make_unique<TerminalSession>(options);
    owned->launch(shellRequest(model, {"-c", "printf SCROLL_HISTORY_READY; sleep 20"}, "Scrollbar history"));
    TerminalSession &session = *owned;
    model.replace(std::move(owned), nullptr);

    Task<TerminalCanvas *> showing = showHistory(model, session);
    TerminalCanvas &canvas = *co_await showing;
    Task<QPointer<QScrollBar>> scrolling = scrollThroughHistory(canvas, session, expected);
    const QPointer<QScrollBar> scroller = co_await scrolling;
    Task<> hiding = hideAndShowAgain(canvas, session, scroller, expected, options);
    co_await hiding;
    session.stop();
    Task<> ending = mousePresetWait(session);
    co_await ending;

    Task<> opening = failedOpenKeepsSide(model, options);
    co_await opening;
    printLine(std::string("PASS native left scrollbar action, hidden/re-enabled geometry and Open/retained "
                          "diagnostic (Sunken-edge border ") +
              (sunkenEdge ? "true" : "false") + ")");
}

Task<> leftScrollbarHistoryChecks(AppModel &model, bool)
{
    Task<> both = startNow([&model]() -> Task<> {
        for (const bool sunkenEdge : {false, true}) {
            Task<> run = checkScrollbarHistoryAndOpen(model, sunkenEdge);
            co_await run;
        }
    });
    Task<> concluded = concludeFirstFailureSelftest(model, std::move(both));
    co_await concluded;
}

} // namespace app::verification
