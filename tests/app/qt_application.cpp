/*
 * The test executable's QApplication, made on first use, event-loop waits and a user's double click.
 */
#include "qt_application.h"

#include "app/ui/popup_escape.h"
#include "app/ui/window_style.h"

#include <QApplication>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace app_test {

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "app_tests";
    static char *argv[] = {name, nullptr};
    app::installWindowStyle();
    new QApplication(argc, argv);
    app::keepEscapeInPopups();
}

bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    ensureApplication();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

void drainEventQueue()
{
    ensureApplication();
    // A posted call that starts a zero-timer comes after both kinds of queued work.
    QObject marker;
    bool reached = false;
    QMetaObject::invokeMethod(
        &marker, [&] { QTimer::singleShot(0, &marker, [&] { reached = true; }); }, Qt::QueuedConnection);
    if (!waitUntil([&] { return reached; }, std::chrono::seconds(10)))
        ADD_FAILURE() << "the event queue did not drain within 10 s";
}

void doubleClick(QWidget *widget, const QPoint &point)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, point);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, point);
}

} // namespace app_test
