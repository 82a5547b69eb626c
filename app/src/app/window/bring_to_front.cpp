/*
 * bringToFront: back to its last place within the screen, show, raise, activate.
 */
#include "app/window/bring_to_front.h"

#include "app/ui/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace app {

namespace {

// The window's frame and frame margins as they were when it was last hidden. They are read at the
// hide, while the window is still framed: once the window manager has taken the frame away the
// margins read as none, and the window may have been moved by its gravity, at a time no one
// controls.
class PlaceKeeper : public QObject {
public:
    explicit PlaceKeeper(QWidget &window) : QObject(&window) { window.installEventFilter(this); }

    struct Place {
        QRect frame;
        QMargins margins;
    };
    std::optional<Place> place;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Hide)
            if (const QWindow *handle = static_cast<QWidget *>(watched)->windowHandle())
                place = Place{handle->frameGeometry(), handle->frameMargins()};
        return false;
    }
};

PlaceKeeper *placeKeeper(const QWidget &window)
{
    for (QObject *child : window.children())
        if (auto *keeper = dynamic_cast<PlaceKeeper *>(child))
            return keeper;
    return nullptr;
}

void returnToPlace(QWindow &window, const PlaceKeeper::Place &place)
{
    // Placed explicitly, the window is not placed anew; a position is the content's, inside the
    // frame.
    const QScreen *screen = QGuiApplication::screenAt(place.frame.center());
    if (!screen)
        screen = window.screen();
    if (screen)
        window.setPosition(openingOrigin(QSizeF(place.frame.size()), QRectF(screen->availableGeometry()),
                                         QPointF(place.frame.topLeft()))
                               .toPoint() +
                           QPoint(place.margins.left(), place.margins.top()));
}

} // namespace

void bringToFront(QWidget &window)
{
    PlaceKeeper *keeper = placeKeeper(window);
    if (!window.isVisible() && keeper && keeper->place && window.windowHandle())
        returnToPlace(*window.windowHandle(), *keeper->place);
    window.show();
    window.raise();
    window.activateWindow();
    if (!keeper)
        new PlaceKeeper(window);
}

} // namespace app
