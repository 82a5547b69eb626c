/*
 * Fitting a terminal font to a cell size, for the canvas's font-scaling resize policies: the
 * largest whole-pixel size (Qt sets fonts in whole pixels) whose cell fits, and whether to take
 * it or keep the unscaled font. The measuring is passed in, so the rule is tested on its own.
 */
#pragma once

#include "app/canvas/terminal_grid_metrics.h"

#include <functional>

namespace app {

inline constexpr double smallestFittedFontSize = 1;

// The size to draw at for cells of at most limit: the largest fitting size when the base font's
// cell does not fit, or when that size changes both the cell's width and height; else baseSize.
double fittedFontSize(CellSize limit, double baseSize, const std::function<CellSize(double size)> &cellAt);

} // namespace app
