/*
 * Showing the configuration window of ShownConfigurationWindow (shown_configuration_window.h).
 */
#include "shown_configuration_window.h"

#include <QTest>

namespace app_test {

bool ShownConfigurationWindow::show(bool active)
{
    view.show();
    if (!active)
        return QTest::qWaitForWindowExposed(&view);
    view.activateWindow();
    return QTest::qWaitForWindowActive(&view);
}

} // namespace app_test
