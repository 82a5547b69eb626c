/*
 * The settled notice of a full-screen change under a real window manager, whose own resize comes
 * well after the window state has flipped: entering, the notice comes within 6 s with the window
 * at the screen's geometry; leaving, with the window where it was and as large, and its frame
 * (whose decorations the manager announces on its own time) follows.
 */
#include "framed_window.h"
#include "sleeping_terminal.h"
#include "x_application.h"

#include "../app/qt_application.h"

#include "app/window/terminal_host_window.h"

#include <gtest/gtest.h>

#include <QScreen>
#include <QWindow>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::string text(const QRect &rect)
{
    return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " + std::to_string(rect.width()) +
           "x" + std::to_string(rect.height());
}

TEST(FullScreenSettled, ComesAfterTheWindowManagersResizeBothWays)
{
    ASSERT_NE(app_test::xDisplay(), nullptr) << app_test::xStartFailure();
    const app_test::SleepingTerminal terminal;
    app::TerminalHostWindow &window = terminal.window();
    ASSERT_TRUE(app_test::shownAndSettled(window));
    const QRect frameBefore = window.windowHandle()->frameGeometry();
    const QRect before = window.geometry();
    const QRect screen = window.screen()->geometry();
    ASSERT_NE(before.size(), screen.size());

    // Each notice with the window's geometry when it came.
    std::vector<std::pair<bool, QRect>> settled;
    QObject::connect(&window, &app::TerminalHostWindow::fullScreenSettled,
                     [&](bool fullScreen) { settled.emplace_back(fullScreen, window.geometry()); });

    window.toggleFullScreen();
    ASSERT_TRUE(app_test::waitUntil([&] { return !settled.empty(); }, 6s)) << "no notice entering";
    EXPECT_TRUE(settled[0].first);
    EXPECT_EQ(text(settled[0].second), text(screen));

    window.toggleFullScreen();
    ASSERT_TRUE(app_test::waitUntil([&] { return settled.size() > 1; }, 6s)) << "no notice leaving";
    EXPECT_FALSE(settled[1].first);
    EXPECT_EQ(text(settled[1].second), text(before));
    EXPECT_TRUE(
        app_test::waitUntil([&] { return window.windowHandle()->frameGeometry() == frameBefore; }, 2s))
        << text(window.windowHandle()->frameGeometry()) << " was " << text(frameBefore);
    EXPECT_EQ(settled.size(), 2u);
}

} // namespace
