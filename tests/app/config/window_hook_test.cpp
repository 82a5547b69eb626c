/*
 * The window hook on real top-level widgets under the offscreen platform: a tool window opens
 * with no focused control, keeps the user's focus across activations, resets once after each
 * close, and follows only the last window its probe was placed in.
 */
#include "app/config/window_hook.h"

#include "../qt_application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

namespace {

using app::WindowHook;
using namespace std::chrono_literals;

struct ToolWindow {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QLineEdit *field = nullptr;

    ToolWindow()
    {
        auto *layout = new QVBoxLayout(window.get());
        field = new QLineEdit;
        layout->addWidget(field);
        layout->addWidget(new QLineEdit);
    }
    bool activate() const
    {
        window->show();
        window->activateWindow();
        return app_test::waitUntil([&] { return window->isActiveWindow(); }, 2s);
    }
};

class WindowHookTest : public ::testing::Test {
protected:
    void SetUp() override { app_test::ensureApplication(); }
    static void settle() { app_test::drainEventQueue(); }
    static QWidget *focused() { return QApplication::focusWidget(); }
};

TEST_F(WindowHookTest, OpensWithNoFocusedControlAndKeepsTheUsersFocus)
{
    ToolWindow tool;
    ToolWindow other;
    WindowHook::attach(tool.window.get());
    ASSERT_TRUE(tool.activate());
    settle();
    EXPECT_EQ(focused(), tool.window.get()) << "the window itself, not its first text field";

    tool.field->setFocus();
    ASSERT_TRUE(other.activate());
    ASSERT_TRUE(tool.activate());
    settle();
    EXPECT_EQ(focused(), tool.field) << "switching windows keeps the user's field";
}

TEST_F(WindowHookTest, EachCloseResetsTheFocusOnceAtTheNextActivation)
{
    ToolWindow tool;
    ToolWindow other;
    WindowHook::Probe *probe = WindowHook::attach(tool.window.get());
    ASSERT_TRUE(tool.activate());
    settle();

    tool.field->setFocus();
    tool.window->close();
    tool.window->close(); // two closes without an activation between them: one reset
    EXPECT_TRUE(probe->reopened());
    ASSERT_TRUE(tool.activate());
    settle();
    EXPECT_FALSE(probe->reopened());
    EXPECT_EQ(focused(), tool.window.get());

    tool.field->setFocus();
    ASSERT_TRUE(other.activate());
    ASSERT_TRUE(tool.activate());
    settle();
    EXPECT_EQ(focused(), tool.field) << "later activations leave the focus alone";
}

TEST_F(WindowHookTest, AProbeFollowsOnlyTheLastWindowItWasPlacedIn)
{
    ToolWindow first;
    ToolWindow second;
    WindowHook::Probe *probe = WindowHook::attach(first.window.get());
    probe->setParent(second.window.get());
    first.window->close();
    EXPECT_FALSE(probe->reopened());
    second.window->close();
    EXPECT_TRUE(probe->reopened());

    // Taken out of its window: the close still counts, the activation does nothing.
    ToolWindow third;
    auto loose = std::make_unique<WindowHook::Probe>(third.window.get());
    ASSERT_TRUE(third.activate());
    settle();
    loose->setParent(nullptr);
    third.window->close();
    EXPECT_TRUE(loose->reopened());
    third.field->setFocus();
    ASSERT_TRUE(third.activate());
    settle();
    EXPECT_TRUE(loose->reopened());
    EXPECT_EQ(focused(), third.field);
}

} // namespace
