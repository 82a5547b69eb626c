/*
 * A window shown and framed by the manager (framed_window.h).
 */
#include "framed_window.h"

#include "../app/qt_application.h"

#include <QRect>
#include <QTest>
#include <QWidget>

namespace app_test {

bool shownAndSettled(QWidget &window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window) ||
        !waitUntil([&] { return window.frameGeometry() != window.geometry(); }, std::chrono::seconds(10)))
        return false;
    QRect frame = window.frameGeometry();
    for (int rounds = 0; rounds < 20; ++rounds) {
        waitUntil([] { return false; }, std::chrono::milliseconds(50));
        if (window.frameGeometry() == frame)
            return true;
        frame = window.frameGeometry();
    }
    return false;
}

} // namespace app_test
