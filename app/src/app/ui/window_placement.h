/*
 * Where the application's windows open on the screen: the rule (a frame kept inside an area; a
 * window opening at its last place or centred), and the windows placed by it before they show,
 * with their whole frame in the screen's available area; once the window manager has framed a
 * window, its real frame is placed again should it differ from the guess (decorations of another
 * size, or a window that grew as it laid out). Logical pixels, Qt's top-left origin. Used by the
 * shell, the tool windows, bringToFront and the terminal window sizing.
 */
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

class QScreen;
class QWidget;

namespace app {

// The frame origin for the point: with an area, kept inside it; a frame wider or taller than the
// area lines up with its left or top edge, so the title bar stays reachable.
QPointF positionWithin(QPointF point, QSizeF frame, const std::optional<QRectF> &area);

// Where a window's frame opens in the area: at its last place when it has one, else centred;
// either way kept inside the area as positionWithin keeps it.
QPointF openingOrigin(QSizeF frame, const QRectF &area, const std::optional<QPointF> &last);

// Where the window of the `slot`-th place of a cascade opens in the area: slot 0 centred, each
// next one a step down and right; once a step would leave the area the cascade begins again at
// its top-left corner. Always kept inside the area as positionWithin keeps it.
QPointF cascadeOrigin(QSizeF frame, const QRectF &area, int slot);

// The decorations the window manager gives `window`: its own once it was framed, else those of
// another framed window of the application's, else none.
QMargins expectedFrameMargins(const QWidget &window);

// A shown window's frame as the window system has it now: its geometry with the decorations its
// platform window reports. QWidget's own frame keeps the decorations it learnt at its last move
// or resize, which may come before the window manager announces its frame, and then stays
// without them.
QRect currentFrame(const QWidget &window);
// Moves the window so that its frame, as currentFrame has it, starts at `origin`.
void moveFrame(QWidget &window, QPoint origin);

// For a window about to be shown: its frame centred in the available area of `screen` (the
// primary screen's when none), or at that cascade slot, and wholly inside it; placed so again
// once the window manager has framed it, should its decorations differ from the guess.
void openCentred(QWidget &window, const QScreen *screen, int cascadeSlot = 0);

// The next time the window manager frames `window` (its first showing, or its next one), moves
// it the least way into the available area of the screen it is on if its frame reaches out.
void keepInsideOnceFramed(QWidget &window);

} // namespace app
