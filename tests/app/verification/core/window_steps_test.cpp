/*
 * The window steps: a frame resize as a user's drag (a free window takes the size with its
 * top-left kept, a locked one keeps its frame), and the layout of a window that was never shown,
 * whose resizes Qt holds back until it is, nested layouts included.
 */
#include "../../qt_application.h"

#include "app/verification/core/window_steps.h"
#include "app/window/terminal_host_window.h"

#include <gtest/gtest.h>

#include <QVBoxLayout>

namespace {

using app::verification::layoutContent;
using app::verification::resizeWindowFrame;

class WindowStepsTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }
};

TEST_F(WindowStepsTest, AFrameResizeKeepsTheTopLeftAndTheWindowsConstraints)
{
    for (const bool resizable : {true, false}) {
        app::TerminalHostWindow window;
        window.setContentSize(QSize(500, 300), QSize(100, 100));
        window.setResizable(resizable);
        window.move(40, 50);
        window.show();
        app_test::drainEventQueue();
        const QRect before = window.frameGeometry();
        resizeWindowFrame(window, QSize(620, 410));
        app_test::drainEventQueue();
        const QRect after = window.frameGeometry();
        EXPECT_EQ(after.topLeft(), before.topLeft()) << resizable;
        EXPECT_EQ(after.size(), resizable ? QSize(620, 410) : before.size()) << resizable;
    }
}

TEST_F(WindowStepsTest, AWindowNeverShownIsLaidOutForItsCurrentSize)
{
    QWidget window;
    auto *outer = new QVBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QWidget;
    auto *inner = new QVBoxLayout(panel);
    inner->setContentsMargins(0, 0, 0, 0);
    auto *leaf = new QWidget;
    inner->addWidget(leaf);
    outer->addWidget(panel);
    window.resize(300, 200);
    layoutContent(window);
    ASSERT_EQ(leaf->size(), QSize(300, 200));

    // A later resize of the hidden window reaches no layout by itself.
    window.resize(420, 260);
    EXPECT_EQ(leaf->size(), QSize(300, 200));
    layoutContent(window);
    EXPECT_EQ(panel->size(), QSize(420, 260));
    EXPECT_EQ(leaf->size(), QSize(420, 260));
    EXPECT_FALSE(window.isVisible());
}

} // namespace
