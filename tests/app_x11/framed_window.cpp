/*
 * A window shown and framed by the manager (framed_window.h).
 */
#include "framed_window.h"

#include "../app/qt_application.h"

#include <QRect>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace app_test {

bool shownAndSettled(QWidget &window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    const QWindow &handle = *window.windowHandle();
    // The manager announces its decorations once it has framed the window.
    if (!waitUntil([&] { return !handle.frameMargins().isNull(); }, std::chrono::seconds(10)))
        return false;
    QRect frame = handle.frameGeometry();
    for (int rounds = 0; rounds < 20; ++rounds) {
        waitUntil([] { return false; }, std::chrono::milliseconds(50));
        if (handle.frameGeometry() == frame)
            return true;
        frame = handle.frameGeometry();
    }
    return false;
}

} // namespace app_test
