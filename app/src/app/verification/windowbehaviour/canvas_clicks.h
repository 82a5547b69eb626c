/*
 * Left clicks sent to a terminal canvas itself, as a view's own mouse handlers are called: a
 * single click, or a double click as the platform reports one (a click, then the second press
 * of the run and its release), stamped so that the canvas counts the clicks as meant.
 */
#pragma once

#include <QPointF>

namespace app {

class TerminalCanvas;

namespace verification {

// A press and its release at `point` of the canvas, stamped long after any earlier click, so
// that it starts a run of its own.
void clickCanvas(TerminalCanvas &canvas, QPointF point);
// A click, then the second press of the same run and its release, at `point` of the canvas.
void doubleClickCanvas(TerminalCanvas &canvas, QPointF point);

} // namespace verification
} // namespace app
