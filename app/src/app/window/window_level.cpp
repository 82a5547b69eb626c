/*
 * WindowLevel through the platform handle's stays-on-top flag; the handle is made on first
 * use so that a window not yet shown takes the level along when it appears.
 */
#include "app/window/window_level.h"

#include <QWidget>
#include <QWindow>

namespace app {

namespace {

QWindow &handle(QWidget &window)
{
    if (!window.windowHandle())
        window.winId();
    return *window.windowHandle();
}

} // namespace

WindowLevel windowLevel(QWidget &window)
{
    return handle(window).flags().testFlag(Qt::WindowStaysOnTopHint) ? WindowLevel::floating
                                                                     : WindowLevel::normal;
}

bool setWindowLevel(QWidget &window, WindowLevel level)
{
    if (windowLevel(window) == level)
        return false;
    QWindow &platform = handle(window);
    platform.setFlags(platform.flags().setFlag(Qt::WindowStaysOnTopHint, level == WindowLevel::floating));
    return true;
}

} // namespace app
