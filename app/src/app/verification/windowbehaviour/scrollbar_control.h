/*
 * The scrollbar scenarios' hold on a terminal canvas's native scroller: found among the canvas's
 * own children and made current by a forced layout and draw, its action sent as a program sends
 * it, its position as a fraction of the history and its knob style as a number.
 */
#pragma once

#include <string>
#include <string_view>

class QScrollBar;

namespace app {

class TerminalCanvas;

namespace verification {

// `lines` numbered lines, each `prefix`, its number from 0 and CR LF: fed history long enough to
// make a scroller show.
std::string historyText(std::string_view prefix, int lines);

// The canvas's first direct QScrollBar child (a scroll bar deeper in the tree does not count),
// after the canvas was laid out and drawn at once, so that the scroller's geometry, visibility,
// range and knob style follow the session's current options. ProfileError "Native scrollbar
// missing" when it has none.
QScrollBar &scrollbarControl(TerminalCanvas &canvas);

// Moves the scroller's slider to `value` × its maximum, truncated toward zero (0 the oldest line,
// 1 the latest), without a signal, then triggers the slider-move action. True when the canvas
// handled that action (its action count rose).
bool sendScrollerAction(TerminalCanvas &canvas, double value);

// The scroller's value as a fraction of its maximum; 1.0 when the maximum is 0.
double scrollerDoubleValue(const QScrollBar &scroller);

// The knob style the painter set: 2 for "light" knobs, 1 for "dark" ones, 0 when unset.
int knobStyleNumber(const QScrollBar &scroller);

} // namespace verification
} // namespace app
