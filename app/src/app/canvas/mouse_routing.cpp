/*
 * Click counting, wheel steps and the context-menu rule of the terminal canvas.
 */
#include "app/canvas/mouse_routing.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace app {

int pressAction(int clickCount)
{
    if (clickCount > 2)
        return EngineMouse::tripleClick;
    return clickCount == 2 ? EngineMouse::doubleClick : EngineMouse::press;
}

int ClickCounter::press(Qt::MouseButton button, QPointF position, qint64 milliseconds)
{
    const bool continues = count_ > 0 && button == button_ && milliseconds - last_ <= interval_ &&
                           QLineF(position, position_).length() <= distance_;
    count_ = continues ? count_ + 1 : 1;
    button_ = button;
    position_ = position;
    last_ = milliseconds;
    return count_;
}

int WheelRemainder::take(double amount)
{
    const double total = amount + remainder_;
    if (!std::isfinite(total)) {
        remainder_ = 0;
        return 0;
    }
    const double whole = std::trunc(total);
    remainder_ = total - whole;
    // Far beyond the cap anyway; keeps the conversion defined.
    return static_cast<int>(std::clamp(whole, -1e6, 1e6));
}

int WheelRemainder::clamped(int steps) { return std::clamp(steps, -maximumSteps, maximumSteps); }

bool wantsContextMenu(bool reportsMouse, bool control, bool rightPress, kit::MouseButtonPreset preset)
{
    if (reportsMouse && !control)
        return false;
    return !(rightPress && !control && preset != kit::MouseButtonPreset::windows);
}

} // namespace app
