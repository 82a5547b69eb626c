/*
 * "Make key and front" for verification runs: the window shown, raised and asked to activate
 * (bringToFront), and made the active window at once through Qt's window-system entry, so the
 * checks and the synthetic input that follow find it active without waiting for the platform's
 * answer.
 */
#pragma once

class QWidget;

namespace app::verification {

void makeKeyAndFront(QWidget &window);

// The window system's pending activation changes delivered now, as a platform whose key-window
// change is done when the call that made it returns has them: a window the application presented
// (Apply, a duplicate, a close) has heard that it became key before the next step runs.
void settleWindowActivation();

// Hidden without closing; when it held the focus the window system is told that no window is
// active now, as a real one is when the focused window goes, so showing it again activates it.
void orderOut(QWidget &window);

} // namespace app::verification
