/*
 * The move checks of the "application-resize" self-test (application_resize_groups.h). The shell
 * of the first of two Local Terminals is typed printf lines that print ESC [ 3 ; x ; y t, the
 * point counted from its screen's top-left corner, and then a marker line; the second window is
 * the bystander that never moves. Frames are the whole window's, compared exactly.
 */
#include "app/application/app_model.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/serial_fixture.h"
#include "app/verification/core/require.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/windowbehaviour/application_resize_groups.h"
#include "app/verification/windowbehaviour/typed_window_requests.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/terminal_options.h"

#include <QPointer>
#include <QRect>
#include <QScreen>

#include <string>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

constexpr std::string_view moveMarkerPrefix = "MOVE_";
constexpr BoundedWait outputWait{100, 20ms};
constexpr BoundedWait activationWait{100, 20ms};
// Time for the controller to apply or decline the move after its marker showed.
constexpr std::chrono::milliseconds moveSettle = 150ms;
// How far inside the visible area's top-left corner the accepted move puts the window.
constexpr int targetInset = 40;
constexpr GridSize openingGrid{80, 24};

kit::TerminalOptions openingOptions()
{
    kit::TerminalOptions options;
    options.initialDimensions = kit::TerminalDimensions(openingGrid.columns, openingGrid.rows);
    return options;
}

// The right and bottom edges as the frame's far side, one past QRect's right() and bottom().
int farRight(const QRect &rect) { return rect.x() + rect.width(); }
int farBottom(const QRect &rect) { return rect.y() + rect.height(); }

// The two windows and what was recorded once both were open.
class MoveRun {
public:
    MoveRun(TerminalSession &session, TerminalWindowController &controller, TerminalHostWindow &bystander)
        : session_(session), controller_(controller), window_(*controller.window()), bystander_(bystander),
          screen_(window_.screen()), visible_(screen_->availableGeometry()),
          screenFrame_(screen_->geometry()), startFrame_(window_.frameGeometry()),
          bystanderFrame_(bystander.frameGeometry())
    {
    }

    // The point targetInset inside the visible area's top-left corner, from the screen's.
    std::string target() const
    {
        return std::to_string(visible_.x() + targetInset - screenFrame_.x()) + ";" +
               std::to_string(visible_.y() + targetInset - screenFrame_.y());
    }

    // Types the move to `position` ("x;y") and its marker line, waits for the marker, then lets
    // the move settle.
    Task<> send(std::string_view position, std::string_view word)
    {
        session_.input(printfRequestLine("\\033[3;" + std::string(position) + "t", moveMarkerPrefix, word));
        Task<bool> shown = markerShown(session_, printedMarker(moveMarkerPrefix, word), outputWait);
        const bool delivered = co_await shown;
        require(delivered, "Application-move fixture did not deliver output");
        co_await pause(moveSettle);
    }

    bool ptyKeptItsGrid() const { return kernelSize(session_) == openingGrid; }

    // Where the window went: its top-left corner at the target, its size and the bystander kept.
    bool movedToTarget() const
    {
        const QRect frame = window_.frameGeometry();
        return frame.topLeft() == visible_.topLeft() + QPoint(targetInset, targetInset) &&
               frame.topLeft() != startFrame_.topLeft() && frame.size() == startFrame_.size() &&
               bystanderUnmoved();
    }

    // Its far corner on the visible area's, its size kept, still on the screen it started on.
    bool clampedIntoVisibleArea() const
    {
        const QRect frame = window_.frameGeometry();
        const QScreen *now = window_.screen();
        return farRight(frame) == farRight(visible_) && farBottom(frame) == farBottom(visible_) &&
               frame.size() == startFrame_.size() && now && screen_ && now->geometry() == screen_->geometry();
    }

    bool bystanderUnmoved() const { return bystander_.frameGeometry() == bystanderFrame_; }
    QRect frame() const { return window_.frameGeometry(); }
    const QRect &startFrame() const { return startFrame_; }
    TerminalWindowController &controller() const { return controller_; }

private:
    TerminalSession &session_;
    TerminalWindowController &controller_;
    TerminalHostWindow &window_;
    TerminalHostWindow &bystander_;
    const QPointer<QScreen> screen_;
    const QRect visible_;
    const QRect screenFrame_;
    const QRect startFrame_;
    const QRect bystanderFrame_;
};

struct OpenedWindows {
    TerminalSession &session;
    TerminalWindowController &controller;
    TerminalHostWindow &bystander;
};

// Both Local Terminals, the second opened last.
OpenedWindows openWindows(AppModel &model)
{
    const kit::TerminalOptions options = openingOptions();
    model.localTerminal(options);
    TerminalSession *session = model.session();
    TerminalWindowController *controller = model.terminalController();
    TerminalHostWindow *window = controller ? controller->window() : nullptr;
    require(session && window, "Missing application-move terminal");
    model.localTerminal(options);
    const TerminalWindowController *second = model.terminalController();
    TerminalHostWindow *bystander = second ? second->window() : nullptr;
    require(bystander && bystander != window && window->windowHandle() && window->screen(),
            "Application-move verification needs two windows on a logged-in display");
    return {*session, *controller, *bystander};
}

} // namespace

Task<> applicationMoveChecks(AppModel &model, const Check &check)
{
    const OpenedWindows opened = openWindows(model);
    // The window system makes the new window the active one, and so current, only later; the
    // first window is made current again once that has happened, or it would be undone.
    Task<bool> arrived = waitBounded(activationWait, [&opened] { return opened.bystander.isActiveWindow(); });
    co_await arrived;
    model.activate(opened.controller);
    MoveRun run(opened.session, opened.controller, opened.bystander);
    const std::string target = run.target();

    Task<> blocked = run.send(target, "BLOCKED");
    co_await blocked;
    check(run.frame() == run.startFrame(), "Default blocks an application-requested window move");

    applyLive(model, requestBlock(false));
    Task<> allowed = run.send(target, "ALLOWED");
    co_await allowed;
    check(run.movedToTarget() && run.ptyKeptItsGrid(),
          "Opt-in moves only the requesting window in display coordinates and preserves its 80\u00D724 PTY");

    Task<> clamped = run.send("99999;99999", "CLAMPED");
    co_await clamped;
    const QRect clampedFrame = run.frame();
    check(run.clampedIntoVisibleArea() && run.ptyKeptItsGrid(),
          "An off-display move clamps to the current visible frame without changing the grid");

    // 2^32 - 1: refused as no coordinate, not clamped again.
    Task<> invalid = run.send("4294967295;0", "INVALID");
    co_await invalid;
    check(run.frame() == clampedFrame, "An invalid coordinate leaves the window in place");

    run.controller().fullScreenNotice(FullScreenTransition::Notice::willEnter);
    Task<> transition = run.send(target, "TRANSITION");
    co_await transition;
    run.controller().fullScreenNotice(FullScreenTransition::Notice::didFailToEnter);
    check(run.frame() == clampedFrame, "An application move is declined during a full-screen transition");

    applyLive(model, requestBlock(true));
    Task<> reblocked = run.send(target, "REBLOCKED");
    co_await reblocked;
    check(run.frame() == clampedFrame && run.bystanderUnmoved(), "Live Apply can block further moves");
}

} // namespace app::verification
