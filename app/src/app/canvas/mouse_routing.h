/*
 * Mouse routing: the pure decisions of the canvas's pointer side. The engine's action for a
 * click count, the click counter Qt lacks for triple clicks, whole wheel steps with their
 * carried remainder and the 64-event cap, and whether a click opens the context menu.
 */
#pragma once

#include "kit/records/terminal_choices.h"

#include <QPointF>
#include <Qt>

namespace app {

namespace EngineMouse {
inline constexpr int press = 0, drag = 1, release = 2, doubleClick = 3, tripleClick = 4, motion = 5;
inline constexpr int none = 0, left = 1, middle = 2, right = 3, wheelUp = 4, wheelDown = 5, wheelLeft = 6,
                     wheelRight = 7;
inline constexpr int allMotionMode = 3;
} // namespace EngineMouse

// 4 above two clicks, 3 for two, else 0.
int pressAction(int clickCount);

// Counts quick presses of one button in one place: 1, 2, 3, ...
class ClickCounter {
public:
    ClickCounter(int intervalMilliseconds, double distance)
        : interval_(intervalMilliseconds), distance_(distance)
    {
    }
    int press(Qt::MouseButton button, QPointF position, qint64 milliseconds);

private:
    int interval_;
    double distance_;
    Qt::MouseButton button_ = Qt::NoButton;
    QPointF position_;
    qint64 last_ = 0;
    int count_ = 0;
};

// Wheel amounts in lines (or columns) add up; whole steps come out cut towards zero, and the
// fraction left keeps its sign.
class WheelRemainder {
public:
    static constexpr int maximumSteps = 64;
    int take(double amount);
    double remainder() const { return remainder_; }
    static int clamped(int steps);

private:
    double remainder_ = 0;
};

// Whether a press (or a keyboard request, rightPress false) opens the context menu.
bool wantsContextMenu(bool reportsMouse, bool control, bool rightPress, kit::MouseButtonPreset preset);

} // namespace app
