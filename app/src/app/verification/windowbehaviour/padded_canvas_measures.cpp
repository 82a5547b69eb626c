/*
 * The padding checks' expectations (padded_canvas_measures.h).
 */
#include "app/verification/windowbehaviour/padded_canvas_measures.h"

#include "app/canvas/terminal_canvas.h"

#include "kit/records/terminal_options.h"

#include <cmath>

namespace app::verification {

int wholeCells(double length, double cell) { return int(std::trunc(length / cell)); }

double textInset(const kit::TerminalOptions &options)
{
    return (options.sunkenEdge ? TerminalGridGeometry::sunkenEdgeWidth : 0) + double(options.textPadding);
}

double scrollbarWidth(const kit::TerminalOptions &options)
{
    return options.flag(kit::TerminalFlag::scrollbar) ? TerminalGridGeometry::shownScrollbarWidth : 0;
}

QSizeF backingGap(const TerminalCanvas &canvas, const kit::TerminalOptions &options, double scale)
{
    return QSizeF(canvas.geometry().textOriginX(), textInset(options)) * scale;
}

QSizeF paddedCanvasSize(GridSize grid, CellSize cell, double inset, double scrollbar)
{
    return {std::ceil(scrollbar + cell.width * grid.columns + 2 * inset),
            cell.height * grid.rows + 2 * inset};
}

} // namespace app::verification
