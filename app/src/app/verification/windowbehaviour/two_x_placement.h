/*
 * The padding scenarios' hold on a 2x display: which screen at device pixel ratio 2 a window is
 * sent to, and the move there with the bounded wait until the window sits on it at ratio 2. The
 * padding checks need such a screen; the imported padding checks use one when there is one.
 */
#pragma once

#include "app/tasks/task.h"

#include <QPoint>

class QScreen;
class QWidget;

namespace app::verification {

// Among the screens at ratio exactly 2, in the system's order, the first whose name says
// "Built-in", else the first; null when no screen is at 2.
QScreen *chosenTwoXScreen();

// The window's top-left moved `inset` in from the left and top of the screen's available area,
// then up to 100 tests 20 ms apart (and a last one) that the window's screen has that screen's
// geometry and the window draws at ratio 2; whether it got there.
Task<bool> moveOntoTwoXScreen(QWidget &window, QScreen &screen, QPoint inset);
// Whether the window's screen has that screen's geometry and the window draws at ratio 2.
bool onScreenAtTwoX(const QWidget &window, const QScreen &screen);

// The padding checks' and snapshots' placement, 40 in: ProfileError "Canvas border verification
// requires an attached 2x display" with no window or no screen at 2, "Canvas border fixture did
// not reach the 2x display" when the move did not get there.
Task<> placeOnRetina(QWidget *window);

} // namespace app::verification
