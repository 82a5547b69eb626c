/*
 * A window shown under the test's window manager and left until the manager has framed it and
 * nothing moves it any more, so that what a test then sees of its frame is the manager's last
 * word. The frame is the platform window's (QWindow::frameGeometry): QWidget's own frame keeps
 * the decorations it knew at the window's last move or resize, which may be none.
 */
#pragma once

class QWidget;

namespace app_test {

// Shows the window; false when it is not exposed, not framed within 10 s, or still moving after
// a second.
bool shownAndSettled(QWidget &window);

} // namespace app_test
