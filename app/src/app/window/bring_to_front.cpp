/*
 * bringToFront: back to its last place within the screen, show, raise, activate.
 */
#include "app/window/bring_to_front.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace app {

namespace {

constexpr char shownBefore[] = "bringToFrontShownBefore";

// The least move that puts `frame` inside `available`; one larger than it keeps its top left there.
QPoint placeWithin(const QRect &frame, const QRect &available)
{
    const int x = std::max(available.left(), std::min(frame.left(), available.right() + 1 - frame.width()));
    const int y = std::max(available.top(), std::min(frame.top(), available.bottom() + 1 - frame.height()));
    return {x, y};
}

void returnToPlace(QWindow &window)
{
    // The platform window keeps the frame it had; placed explicitly, it is not placed anew. A
    // window not shown takes a position for its content, inside the frame.
    const QRect frame = window.frameGeometry();
    const QMargins margins = window.frameMargins();
    const QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = window.screen();
    if (screen)
        window.setPosition(placeWithin(frame, screen->availableGeometry()) +
                           QPoint(margins.left(), margins.top()));
}

} // namespace

void bringToFront(QWidget &window)
{
    if (!window.isVisible() && window.windowHandle() && window.property(shownBefore).toBool())
        returnToPlace(*window.windowHandle());
    window.show();
    window.raise();
    window.activateWindow();
    window.setProperty(shownBefore, true);
}

} // namespace app
