/*
 * The window steps of the window-size checks: a resize of the window's frame as a user's drag
 * makes it (the window's own constraints apply, so a locked window keeps its size; never the
 * application's own content-size change), and the layout every measurement starts from, which
 * also lays out a window that was never shown (Qt delivers a hidden window's resizes only when
 * it is shown).
 */
#pragma once

#include <QSize>

class QWidget;

namespace app::verification {

// The frame given `frame` as its size, its top-left kept.
void resizeWindowFrame(QWidget &window, QSize frame);

// The posted layout requests sent, every layout in the window activated for its widget's
// current size, outer ones first, and each terminal canvas in it laid out at once.
void layoutContent(QWidget &window);

} // namespace app::verification
