/*
 * The configuration window hidden and brought to the front again on a real X server with a window
 * manager: it comes back where it was though another window now covers the middle of the screen,
 * and a window left partly off the screen comes back the least way inside it (the manager keeps
 * part of a window on the screen, so one wholly off it is not tried).
 */
#include "shown_configuration_window.h"
#include "x_application.h"

#include "../app/qt_application.h"

#include "app/window/bring_to_front.h"

#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>
#include <QWindow>

#include <chrono>
#include <string>

namespace {

// Waits until the manager has framed the window at `place`, or gives up; says where it is.
std::string frameSettlesAt(const QWidget &window, const QPoint &place)
{
    app_test::waitUntil([&] { return window.windowHandle()->frameGeometry().topLeft() == place; },
                        std::chrono::seconds(2));
    const QRect frame = window.windowHandle()->frameGeometry();
    return std::to_string(frame.x()) + "," + std::to_string(frame.y()) + " " + std::to_string(frame.width()) +
           "x" + std::to_string(frame.height());
}

std::string at(const QPoint &place)
{
    return std::to_string(place.x()) + "," + std::to_string(place.y()) + " ";
}

TEST(WindowPlacement, AHiddenWindowComesBackWhereItWasWithinTheScreen)
{
    ASSERT_NE(app_test::xDisplay(), nullptr) << app_test::xStartFailure();
    app_test::ShownConfigurationWindow shown;
    QWidget &window = shown.view;
    app::bringToFront(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(app_test::waitUntil([&] { return window.frameGeometry() != window.geometry(); },
                                    std::chrono::seconds(10)))
        << "the window manager never framed the window";
    const QRect screen = window.screen()->availableGeometry();
    const QSize size = window.frameGeometry().size();
    ASSERT_TRUE(size.width() < screen.width() && size.height() < screen.height());

    // Another window in the middle of the screen leaves a manager room only elsewhere.
    QWidget middle(nullptr, Qt::Window);
    middle.setGeometry(
        screen.adjusted(screen.width() / 4, screen.height() / 4, -screen.width() / 4, -screen.height() / 4));
    middle.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&middle));

    const auto hideAndBringBack = [&window] {
        window.hide();
        QCoreApplication::processEvents();
        app::bringToFront(window);
        return QTest::qWaitForWindowExposed(&window);
    };
    const auto whole = [&size](const QPoint &place) {
        return at(place) + std::to_string(size.width()) + "x" + std::to_string(size.height());
    };

    // Where the manager put it, the program never having placed it.
    const QPoint placed = window.windowHandle()->frameGeometry().topLeft();
    ASSERT_TRUE(hideAndBringBack());
    EXPECT_EQ(frameSettlesAt(window, placed), whole(placed)) << "where the manager put it";

    const int right = screen.right() + 1 - size.width();
    const int bottom = screen.bottom() + 1 - size.height();
    const struct {
        const char *name;
        QPoint left;
        QPoint back;
    } cases[] = {
        {"on the screen", screen.topLeft() + QPoint(40, 30), screen.topLeft() + QPoint(40, 30)},
        {"past the right and bottom edges", {right + 200, bottom + 100}, {right, bottom}},
        {"past the left edge", {screen.left() - 150, screen.top() + 50}, {screen.left(), screen.top() + 50}},
        {"past the top edge", {screen.left() + 60, screen.top() - 40}, {screen.left() + 60, screen.top()}},
    };
    for (const auto &c : cases) {
        window.windowHandle()->setFramePosition(c.left);
        const std::string left = frameSettlesAt(window, c.left);
        ASSERT_TRUE(hideAndBringBack());
        EXPECT_EQ(frameSettlesAt(window, c.back), whole(c.back)) << c.name << ", left at " << left;
    }
}

} // namespace
