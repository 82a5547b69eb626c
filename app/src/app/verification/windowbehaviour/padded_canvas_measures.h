/*
 * What the padding checks expect of a canvas, worked out from the options here rather than by
 * the canvas's own geometry, which is what they measure: the text inset and scrollbar width the
 * options ask for, the grid gap in backing pixels, and the canvas size a grid needs.
 */
#pragma once

#include "app/canvas/terminal_grid_geometry.h"
#include "app/canvas/terminal_grid_metrics.h"

#include <QSizeF>

namespace kit {
struct TerminalOptions;
}

namespace app {

class TerminalCanvas;

namespace verification {

// Whole cells of `cell` in `length`, cut toward zero.
int wholeCells(double length, double cell);

// 2 for the sunken edge, plus the padding, in points.
double textInset(const kit::TerminalOptions &options);
// 16 when the scrollbar flag is on, else 0 (outside full screen).
double scrollbarWidth(const kit::TerminalOptions &options);

// The gap between the canvas's edge and its grid in backing pixels at `scale`: the canvas's text
// origin across, the options' inset down.
QSizeF backingGap(const TerminalCanvas &canvas, const kit::TerminalOptions &options, double scale);

// The canvas size for `grid` cells of `cell` inside `inset` on every side beside a scrollbar of
// `scrollbar`: the width rounded up to a whole point, the height exact.
QSizeF paddedCanvasSize(GridSize grid, CellSize cell, double inset, double scrollbar);

} // namespace verification
} // namespace app
