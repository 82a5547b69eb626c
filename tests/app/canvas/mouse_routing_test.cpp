// The canvas's pure pointer decisions: click counts, wheel steps with their remainders and cap,
// and when a click opens the context menu.

#include "app/canvas/mouse_routing.h"

#include <gtest/gtest.h>

namespace {

using kit::MouseButtonPreset;
namespace M = app::EngineMouse;

TEST(MouseRouting, ClickCountsPickTheEngineAction)
{
    EXPECT_EQ(app::pressAction(1), M::press);
    EXPECT_EQ(app::pressAction(2), M::doubleClick);
    EXPECT_EQ(app::pressAction(3), M::tripleClick);
    EXPECT_EQ(app::pressAction(7), M::tripleClick);

    app::ClickCounter clicks(400, 4);
    EXPECT_EQ(clicks.press(Qt::LeftButton, {10, 10}, 1000), 1);
    EXPECT_EQ(clicks.press(Qt::LeftButton, {11, 10}, 1300), 2);
    EXPECT_EQ(clicks.press(Qt::LeftButton, {11, 12}, 1600), 3);
    EXPECT_EQ(clicks.press(Qt::LeftButton, {11, 12}, 2100), 1) << "too slow";
    EXPECT_EQ(clicks.press(Qt::LeftButton, {30, 12}, 2200), 1) << "moved away";
    EXPECT_EQ(clicks.press(Qt::RightButton, {30, 12}, 2300), 1) << "another button";
}

TEST(MouseRouting, WheelStepsCarryTheirFractionAndAreCapped)
{
    app::WheelRemainder wheel;
    EXPECT_EQ(wheel.take(0.5), 0);
    EXPECT_EQ(wheel.take(0.5), 1) << "two half lines scroll one";
    EXPECT_DOUBLE_EQ(wheel.remainder(), 0);
    EXPECT_EQ(wheel.take(-0.7), 0);
    EXPECT_DOUBLE_EQ(wheel.remainder(), -0.7) << "a negative remainder keeps its sign";
    EXPECT_EQ(wheel.take(-0.5), -1);
    EXPECT_NEAR(wheel.remainder(), -0.2, 1e-12);

    app::WheelRemainder flick;
    const int lines = flick.take(200);
    EXPECT_EQ(lines, 200);
    EXPECT_EQ(app::WheelRemainder::clamped(lines), 64);
    EXPECT_EQ(app::WheelRemainder::clamped(-200), -64);
    EXPECT_EQ(flick.take(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(flick.take(1e300), 1000000);
}

TEST(MouseRouting, TheContextMenuYieldsToReportsAndToPastingRightButtons)
{
    struct Case {
        bool reports, control, rightPress;
        MouseButtonPreset preset;
        bool menu;
    };
    const Case cases[] = {
        {true, false, true, MouseButtonPreset::windows, false},
        {true, true, true, MouseButtonPreset::windows, true},
        {false, false, true, MouseButtonPreset::windows, true},
        {false, false, true, MouseButtonPreset::compromise, false},
        {false, false, true, MouseButtonPreset::xterm, false},
        {false, true, true, MouseButtonPreset::compromise, true},
        {false, true, false, MouseButtonPreset::xterm, true}, // Control-click
        {false, false, false, MouseButtonPreset::compromise, true}, // the keyboard's menu key
    };
    for (const Case &c : cases)
        EXPECT_EQ(app::wantsContextMenu(c.reports, c.control, c.rightPress, c.preset), c.menu)
            << c.reports << c.control << c.rightPress << int(c.preset);
}

} // namespace
