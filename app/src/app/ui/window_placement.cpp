/*
 * The placement rule and the windows placed by it (window_placement.h). A position set before a
 * window shows is its frame's: Qt asks the window manager to put the frame's corner there.
 */
#include "app/ui/window_placement.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace app {

namespace {

QMargins framedMargins(const QWidget &window)
{
    const QWindow *handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

// A cascade's step, down and right: about a title bar.
constexpr double cascadeStep = 28;

// Waits for the window manager's frame around one window, then keeps that frame on the screen
// once (placed again at its cascade slot of `centreIn` when given, its real decorations known
// now) and goes.
class FrameCheck : public QObject {
public:
    FrameCheck(QWidget &window, std::optional<QRect> centreIn, int cascadeSlot = 0)
        : QObject(&window), window_(window), centreIn_(centreIn), cascadeSlot_(cascadeSlot)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool placed = event->type() == QEvent::Move || event->type() == QEvent::Resize;
        if (watched == &window_ && placed && window_.isVisible() && !framedMargins(window_).isNull()) {
            keepInside();
            window_.removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    void keepInside()
    {
        QWindow *handle = window_.windowHandle();
        const QRect frame = handle->frameGeometry();
        const QScreen *screen = QGuiApplication::screenAt(frame.center());
        if (!screen)
            screen = handle->screen();
        if (!screen && !centreIn_)
            return;
        const QSizeF size(frame.size());
        const QPoint origin =
            (centreIn_ ? cascadeOrigin(size, QRectF(*centreIn_), cascadeSlot_)
                       : openingOrigin(size, QRectF(screen->availableGeometry()), QPointF(frame.topLeft())))
                .toPoint();
        if (origin != frame.topLeft())
            handle->setFramePosition(origin);
    }

    QWidget &window_;
    std::optional<QRect> centreIn_;
    int cascadeSlot_;
};

// How many steps of the cascade fit from `start` before the frame would leave the area.
int stepsFitting(QPointF start, QSizeF frame, const QRectF &area)
{
    const double room =
        std::min(area.right() - frame.width() - start.x(), area.bottom() - frame.height() - start.y());
    return room < 0 ? 1 : int(room / cascadeStep) + 1;
}

} // namespace

QPointF positionWithin(QPointF point, QSizeF frame, const std::optional<QRectF> &area)
{
    if (!area)
        return point;
    return {std::max(area->left(), std::min(point.x(), area->right() - frame.width())),
            std::max(area->top(), std::min(point.y(), area->bottom() - frame.height()))};
}

QPointF openingOrigin(QSizeF frame, const QRectF &area, const std::optional<QPointF> &last)
{
    const QPointF centred = area.center() - QPointF(frame.width() / 2, frame.height() / 2);
    return positionWithin(last.value_or(centred), frame, area);
}

QPointF cascadeOrigin(QSizeF frame, const QRectF &area, int slot)
{
    const QPointF centred = openingOrigin(frame, area, std::nullopt);
    const QPointF step(cascadeStep, cascadeStep);
    const int fromCentre = stepsFitting(centred, frame, area);
    if (slot < fromCentre)
        return positionWithin(centred + step * slot, frame, area);
    const int fromCorner = stepsFitting(area.topLeft(), frame, area);
    return positionWithin(area.topLeft() + step * ((slot - fromCentre) % fromCorner), frame, area);
}

QMargins expectedFrameMargins(const QWidget &window)
{
    if (const QMargins own = framedMargins(window); !own.isNull())
        return own;
    for (const QWidget *other : QApplication::topLevelWidgets())
        if (other->isVisible())
            if (const QMargins margins = framedMargins(*other); !margins.isNull())
                return margins;
    return {};
}

QRect currentFrame(const QWidget &window)
{
    if (!window.windowHandle())
        return window.frameGeometry();
    return window.geometry().marginsAdded(framedMargins(window));
}

void moveFrame(QWidget &window, QPoint origin)
{
    if (!window.windowHandle()) {
        window.move(origin);
        return;
    }
    // Placed by its content: that needs no decorations Qt may not have caught up with.
    const QMargins margins = framedMargins(window);
    window.setGeometry(QRect(origin + QPoint(margins.left(), margins.top()), window.size()));
}

void openCentred(QWidget &window, const QScreen *screen, int cascadeSlot)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // A layout of fixed size gives the window its size only once it is activated.
    if (QLayout *layout = window.layout())
        layout->activate();
    const QRect area = screen->availableGeometry();
    const QSizeF frame(window.size().grownBy(expectedFrameMargins(window)));
    window.move(cascadeOrigin(frame, QRectF(area), cascadeSlot).toPoint());
    new FrameCheck(window, area, cascadeSlot);
}

void keepInsideOnceFramed(QWidget &window) { new FrameCheck(window, std::nullopt); }

} // namespace app
