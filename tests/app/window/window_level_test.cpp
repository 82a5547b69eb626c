/*
 * WindowLevel on the platform handle: a shown window changes level in place (the same native
 * window, frame, visibility and other flags), a window not yet shown takes its level along, and
 * only a real change is reported. Setting the widget's own flags re-creates or hides the window,
 * which the same comparison tells apart.
 */
#include "../qt_application.h"

#include "app/window/window_level.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <QWindow>

#include <functional>
#include <string>

namespace {

using app::WindowLevel;

// What a level change must leave alone.
struct WindowState {
    WId id;
    QRect frame;
    bool visible;
    Qt::WindowFlags otherFlags;
};

WindowState stateOf(QWidget &window)
{
    window.winId();
    return {window.winId(), window.frameGeometry(), window.isVisible(),
            window.windowHandle()->flags() & ~Qt::WindowStaysOnTopHint};
}

// Empty when the window is the same one in the same place, else what changed.
std::string changedBesidesLevel(const WindowState &before, QWidget &window)
{
    app_test::drainEventQueue();
    const WindowState after = stateOf(window);
    std::string changed;
    if (after.id != before.id)
        changed += "native window re-created; ";
    if (after.frame != before.frame)
        changed += "frame moved; ";
    if (after.visible != before.visible)
        changed += "visibility changed; ";
    if (after.otherFlags != before.otherFlags)
        changed += "other flags changed; ";
    return changed;
}

using LevelSetter = std::function<void(QWidget &, WindowLevel)>;

const LevelSetter throughHandle = [](QWidget &window, WindowLevel level) {
    app::setWindowLevel(window, level);
};
// The fault the handle avoids: the widget's own flags, which take it off the screen.
const LevelSetter throughWidgetFlags = [](QWidget &window, WindowLevel level) {
    window.setWindowFlag(Qt::WindowStaysOnTopHint, level == WindowLevel::floating);
};

// Shown, floated, then made normal again; what changed on the way.
std::string roundTrip(const LevelSetter &set)
{
    QWidget window;
    window.setGeometry(40, 60, 320, 200);
    window.show();
    app_test::drainEventQueue();
    const WindowState shown = stateOf(window);
    std::string changed;
    for (const WindowLevel level : {WindowLevel::floating, WindowLevel::normal}) {
        set(window, level);
        if (app::windowLevel(window) != level)
            changed += "level not taken; ";
        changed += changedBesidesLevel(shown, window);
    }
    return changed;
}

TEST(WindowLevel, AShownWindowChangesLevelInPlace)
{
    app_test::ensureApplication();
    EXPECT_EQ(roundTrip(throughHandle), "");
    EXPECT_NE(roundTrip(throughWidgetFlags), "") << "the comparison must see the widget flags' fault";
}

TEST(WindowLevel, OnlyARealChangeIsReported)
{
    app_test::ensureApplication();
    QWidget window;
    window.show();
    EXPECT_EQ(app::windowLevel(window), WindowLevel::normal);
    EXPECT_FALSE(app::setWindowLevel(window, WindowLevel::normal));
    EXPECT_TRUE(app::setWindowLevel(window, WindowLevel::floating));
    EXPECT_FALSE(app::setWindowLevel(window, WindowLevel::floating));
    EXPECT_EQ(static_cast<int>(app::windowLevel(window)), 3);
    EXPECT_TRUE(app::setWindowLevel(window, WindowLevel::normal));
    EXPECT_EQ(static_cast<int>(app::windowLevel(window)), 0);
}

TEST(WindowLevel, AHiddenWindowKeepsItsLevelWhenShown)
{
    app_test::ensureApplication();
    QWidget window;
    EXPECT_TRUE(app::setWindowLevel(window, WindowLevel::floating));
    EXPECT_FALSE(window.isVisible()) << "setting a level never shows a window";
    window.show();
    app_test::drainEventQueue();
    EXPECT_EQ(app::windowLevel(window), WindowLevel::floating);
    window.hide();
    EXPECT_EQ(app::windowLevel(window), WindowLevel::floating) << "a hidden window still counts";
}

} // namespace
