/*
 * makeKeyAndFront, settleWindowActivation and orderOut (key_window.h).
 */
#include "app/verification/core/key_window.h"

#include "app/window/bring_to_front.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace app::verification {

void makeKeyAndFront(QWidget &window)
{
    bringToFront(window);
    if (QWindow *handle = window.windowHandle())
        QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(
            handle, Qt::ActiveWindowFocusReason);
}

void settleWindowActivation() { QWindowSystemInterface::flushWindowSystemEvents(); }

void orderOut(QWidget &window)
{
    QWindow *handle = window.windowHandle();
    const bool focused = handle && QGuiApplication::focusWindow() == handle;
    window.hide();
    if (focused)
        QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(
            nullptr, Qt::ActiveWindowFocusReason);
}

} // namespace app::verification
