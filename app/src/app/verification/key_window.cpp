/*
 * makeKeyAndFront (key_window.h).
 */
#include "app/verification/key_window.h"

#include "app/window/bring_to_front.h"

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

} // namespace app::verification
