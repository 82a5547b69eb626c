/*
 * doubleClickCanvas: a double click as the padding and scroll scenarios give it, as mouse events
 * sent to the terminal canvas itself: a click, then the second press of the run (stamped within
 * the double-click interval, so the canvas counts two clicks) and its release.
 */
#pragma once

#include <QPointF>

class QWidget;

namespace app {

class TerminalCanvas;

namespace verification {

// At `point` in the canvas's own coordinates; `window` is the canvas's window.
void doubleClickCanvas(TerminalCanvas &canvas, const QWidget &window, QPointF point);

} // namespace verification
} // namespace app
