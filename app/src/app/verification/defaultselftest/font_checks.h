/*
 * fontChecks: the check group that shows a saved font is the font a terminal window draws with,
 * whatever the application's default size: the picker offers only fixed-width faces and has
 * "Menlo-Regular"; five saved fonts at 20 points (none, two installed fixed-width faces, one
 * that does not exist, a proportional one) resolve as TerminalFonts says, with the warning
 * exactly when the font cannot be used, set the grid by their cells, ignore a default of 28,
 * keep Unicode text and take a native drag over "BOLD"; and a shell's `stty size` under a
 * 10-point saved font is the window's grid.
 */
#pragma once

#include "app/canvas/terminal_grid_geometry.h"
#include "app/tasks/task.h"
#include "app/verification/core/check.h"

#include <QSizeF>

namespace app {

class AppModel;

namespace verification {

// The grid a view of this size holds with the default options' frame (a shown scroll bar and
// the text padding: 24 by 8 outside the grid), whole cells cut towards zero.
GridSize defaultFrameGrid(QSizeF view, CellSize cell);
// A cell at least as tall as the font's ascent and descent, rounded up, and of some width.
bool cellHoldsFont(CellSize cell, const FontMeasures &font);

// Throws kit::ProfileError "No font fixture canvas" when the current window or its terminal
// view is missing, and what the shell's launch throws. Sets the default font size to 16 last.
Task<> fontChecks(AppModel &model, const Check &check);

} // namespace verification
} // namespace app
