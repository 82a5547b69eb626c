/*
 * Windows placed on a real X server with a window manager. A window opened centred has its whole
 * frame centred on the screen (one larger than the screen at its top-left corner), whatever
 * other window is up, and one asked to open reaching out of the screen is moved inside once it is
 * framed. The configuration window hidden and brought to the front again comes back where it was
 * though another window now covers the middle of the screen, and a window left partly off the
 * screen comes back the least way inside it (the manager keeps part of a window on the screen,
 * so one wholly off it is not tried).
 */
#include "framed_window.h"
#include "shown_configuration_window.h"
#include "x_application.h"

#include "../app/qt_application.h"

#include "app/ui/window_placement.h"
#include "app/window/bring_to_front.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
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

std::string text(const QRect &rect)
{
    return at(rect.topLeft()) + std::to_string(rect.width()) + "x" + std::to_string(rect.height());
}

TEST(WindowPlacement, AWindowOpensWithItsWholeFrameOnTheScreen)
{
    ASSERT_NE(app_test::xDisplay(), nullptr) << app_test::xStartFailure();
    app_test::ensureApplication();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // A window in the middle of the screen, so a manager left to itself would look elsewhere.
    QWidget middle(nullptr, Qt::Window);
    middle.setGeometry(
        screen.adjusted(screen.width() / 4, screen.height() / 4, -screen.width() / 4, -screen.height() / 4));
    ASSERT_TRUE(app_test::shownAndSettled(middle));

    const struct {
        const char *name;
        QSize size;
    } centred[] = {
        {"a settings window", {520, 300}},
        {"a window about as tall as the screen", {640, screen.height() - 10}},
        {"a window wider and taller than the screen", {screen.width() + 100, screen.height() + 100}},
    };
    for (const auto &c : centred) {
        QWidget window(nullptr, Qt::Window);
        window.setFixedSize(c.size);
        app::openCentred(window, QGuiApplication::primaryScreen());
        ASSERT_TRUE(app_test::shownAndSettled(window)) << c.name;
        const QRect frame = window.frameGeometry();
        const QPoint expected =
            app::openingOrigin(QSizeF(frame.size()), QRectF(screen), std::nullopt).toPoint();
        EXPECT_EQ(text(frame), text(QRect(expected, frame.size()))) << c.name;
        const bool fits = frame.width() <= screen.width() && frame.height() <= screen.height();
        EXPECT_TRUE(!fits || screen.contains(frame))
            << c.name << ": " << text(frame) << " on " << text(screen);
    }

    // A window asked to open past the bottom and right edges.
    QWidget reaching(nullptr, Qt::Window);
    reaching.setFixedSize(640, 400);
    reaching.move(screen.right() - 300, screen.bottom() - 200);
    app::keepInsideOnceFramed(reaching);
    ASSERT_TRUE(app_test::shownAndSettled(reaching));
    EXPECT_TRUE(screen.contains(reaching.frameGeometry())) << text(reaching.frameGeometry());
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
