/*
 * The full-screen geometry check, transition and key delivery (full_screen_geometry.h). The
 * transition listens for the window's settled notice before it asks for the change, since the
 * notice may come on the event loop's next turn, and only records it: the wait polls.
 */
#include "app/verification/windowbehaviour/full_screen_geometry.h"

#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/tasks/bounded_wait.h"
#include "app/verification/core/serial_fixture.h"
#include "app/verification/core/require.h"
#include "app/verification/windowbehaviour/typed_window_requests.h"
#include "app/window/terminal_host_window.h"

#include "kit/records/terminal_options.h"

#include <QObject>
#include <QScrollBar>

#include <chrono>
#include <optional>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

// 6 s in all.
constexpr BoundedWait transitionWait{240, 25ms};

// The first settled notice of the window from now on.
class SettledNotice {
public:
    explicit SettledNotice(TerminalHostWindow &window)
        : connection_(
              QObject::connect(&window, &TerminalHostWindow::fullScreenSettled, [this](bool fullScreen) {
                  if (!reached_)
                      reached_ = fullScreen;
              }))
    {
    }
    ~SettledNotice() { QObject::disconnect(connection_); }
    SettledNotice(const SettledNotice &) = delete;
    SettledNotice &operator=(const SettledNotice &) = delete;

    const std::optional<bool> &reached() const { return reached_; }

private:
    std::optional<bool> reached_;
    QMetaObject::Connection connection_;
};

GridSize expectedGrid(const FullScreenGeometryReading &reading, double scrollbarWidth)
{
    const double width = reading.canvas.width() - 2 * reading.inset - scrollbarWidth;
    const double height = reading.canvas.height() - 2 * reading.inset;
    return {int(width / reading.cell.width), int(height / reading.cell.height)};
}

double optionsInset(const kit::TerminalOptions &options)
{
    return (options.sunkenEdge ? TerminalGridGeometry::sunkenEdgeWidth : 0) + options.textPadding;
}

FullScreenGeometryReading read(const FullScreenContext &context)
{
    const TerminalSession &session = *context.session;
    return {context.window->isFullScreen(),
            context.scroller->isHidden(),
            double(context.scroller->geometry().width()),
            context.canvas->geometry().textOriginX(),
            QSizeF(context.canvas->size()),
            context.canvas->cellSize(),
            optionsInset(session.options()),
            {session.columns(), session.rows()},
            kernelSize(session)};
}

KeyEvent altReturn() { return keyEvent(keyCode::returnKey, modifier::option); }

} // namespace

bool geometryAgrees(const FullScreenGeometryReading &reading, bool inFullScreen, bool shown)
{
    const double width = shown ? TerminalGridGeometry::shownScrollbarWidth : 0;
    const GridSize expected = expectedGrid(reading, width);
    return reading.fullScreen == inFullScreen && reading.scrollerHidden == !shown &&
           reading.scrollerWidth == width && reading.textOriginX == width + reading.inset &&
           reading.session.columns == expected.columns && reading.session.rows == expected.rows &&
           reading.kernel == expected;
}

void verifyGeometry(const FullScreenContext &context, bool inFullScreen, bool shown)
{
    context.canvas->layoutNow();
    context.canvas->displayNow();
    require(geometryAgrees(read(context), inFullScreen, shown),
            std::string("Unexpected scrollbar, text origin or PTY grid in ") +
                (inFullScreen ? "full screen" : "a window") + ".");
}

Task<> transition(FullScreenContext context, bool to, bool showing, bool byShortcut)
{
    const SettledNotice settled(*context.window);
    if (byShortcut)
        deliverKey(context, altReturn());
    else
        context.window->toggleFullScreen();
    Task<bool> waiting = waitBounded(transitionWait, [&settled] { return settled.reached().has_value(); });
    co_await waiting;
    require(settled.reached() == to, "AppKit did not finish the full-screen transition.");
    verifyGeometry(context, to, showing);
}

void deliverKey(const FullScreenContext &context, const KeyEvent &key)
{
    context.canvas->setFocus(Qt::OtherFocusReason);
    sendKeyDown(*context.window, key);
}

} // namespace app::verification
