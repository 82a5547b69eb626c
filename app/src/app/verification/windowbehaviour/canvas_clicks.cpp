/*
 * Canvas clicks (canvas_clicks.h): mouse events built with the window and screen positions of
 * the canvas point and handed to the canvas with sendEvent.
 */
#include "app/verification/windowbehaviour/canvas_clicks.h"

#include "app/canvas/terminal_canvas.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <algorithm>
#include <chrono>

namespace app::verification {

namespace {

// Far beyond any double-click interval.
constexpr qint64 runGap = 100'000;

// The stamp of a new run's first press: later than every stamp before it by the gap.
qint64 newRunStamp()
{
    static qint64 last = 0;
    const qint64 now = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    last = std::max(now, last + runGap);
    return last;
}

void send(TerminalCanvas &canvas, QPointF point, QEvent::Type type, qint64 stamp)
{
    QWidget &window = *canvas.window();
    const QPointF inWindow = canvas.mapTo(&window, point);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, inWindow, window.mapToGlobal(inWindow), Qt::LeftButton, held,
                      Qt::NoModifier);
    event.setTimestamp(quint64(stamp));
    QCoreApplication::sendEvent(&canvas, &event);
}

// A press and its release starting a new run; answers their stamp.
qint64 firstClick(TerminalCanvas &canvas, QPointF point)
{
    const qint64 stamp = newRunStamp();
    send(canvas, point, QEvent::MouseButtonPress, stamp);
    send(canvas, point, QEvent::MouseButtonRelease, stamp);
    return stamp;
}

} // namespace

void clickCanvas(TerminalCanvas &canvas, QPointF point) { firstClick(canvas, point); }

void doubleClickCanvas(TerminalCanvas &canvas, QPointF point)
{
    const qint64 second = firstClick(canvas, point) + 1;
    send(canvas, point, QEvent::MouseButtonDblClick, second);
    send(canvas, point, QEvent::MouseButtonRelease, second);
}

} // namespace app::verification
