/*
 * The canvas double click (canvas_double_click.h).
 */
#include "app/verification/windowbehaviour/canvas_double_click.h"

#include "app/canvas/terminal_canvas.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <chrono>

namespace app::verification {

void doubleClickCanvas(TerminalCanvas &canvas, const QWidget &window, QPointF point)
{
    const QPointF inWindow = canvas.mapTo(&window, point);
    const QPointF global = window.mapToGlobal(inWindow);
    const qint64 start = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
    const auto send = [&](QEvent::Type type, Qt::MouseButtons held, qint64 timestamp) {
        QMouseEvent event(type, point, inWindow, global, Qt::LeftButton, held, Qt::NoModifier);
        event.setTimestamp(quint64(timestamp));
        QCoreApplication::sendEvent(&canvas, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton, start);
    send(QEvent::MouseButtonRelease, Qt::NoButton, start);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton, start + 1);
    send(QEvent::MouseButtonRelease, Qt::NoButton, start + 1);
}

} // namespace app::verification
