/*
 * OffscreenZoomFrames: the Zoom checks' stand-in for a platform without screens, where a zoom
 * leaves the window an empty frame. Watching the window's resizes, it gives a window whose frame
 * became empty the frame the check expects from that zoom or its restore, once per target.
 */
#pragma once

#include <QObject>
#include <QRect>

#include <optional>

class QWidget;

namespace app::verification {

class OffscreenZoomFrames : public QObject {
public:
    // The frame the next empty frame is given; cleared before it is set.
    std::optional<QRect> target;

    // Watches the window's resizes until this object goes.
    void observe(QWidget &window);
    // After a resize: an empty frame takes the target, when there is one.
    void didResize(QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace app::verification
