/*
 * OffscreenZoomFrames (offscreen_zoom_frames.h).
 */
#include "app/verification/windowsimport/offscreen_zoom_frames.h"

#include "app/verification/core/window_steps.h"

#include <QEvent>
#include <QWidget>

#include <utility>

namespace app::verification {

void OffscreenZoomFrames::observe(QWidget &window) { window.installEventFilter(this); }

void OffscreenZoomFrames::didResize(QWidget &window)
{
    if (!window.frameGeometry().isEmpty() || !target)
        return;
    // Cleared first, so the resize this frame brings finds no target.
    const QRect frame = *std::exchange(target, std::nullopt);
    window.move(frame.topLeft());
    resizeWindowFrame(window, frame.size());
}

bool OffscreenZoomFrames::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize)
        if (auto *window = qobject_cast<QWidget *>(watched); window && window->isWindow())
            didResize(*window);
    return QObject::eventFilter(watched, event);
}

} // namespace app::verification
