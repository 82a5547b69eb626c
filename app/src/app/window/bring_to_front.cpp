/*
 * bringToFront: show, raise, activate.
 */
#include "app/window/bring_to_front.h"

#include <QWidget>

namespace app {

void bringToFront(QWidget &window)
{
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace app
