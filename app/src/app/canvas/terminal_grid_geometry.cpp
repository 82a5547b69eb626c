/*
 * Grid placement and sizes (terminal_grid_geometry.h).
 */
#include "app/canvas/terminal_grid_geometry.h"

#include "kit/records/terminal_options.h"

#include <cmath>

namespace app {

TerminalGridGeometry TerminalGridGeometry::of(const kit::TerminalOptions &options, bool inFullScreen)
{
    return {options.sunkenEdge, double(options.textPadding), options.showsScrollbar(inFullScreen),
            options.scrollbarOnLeft};
}

QRectF TerminalGridGeometry::cellRect(int column, int row, int widthInColumns, CellSize cell) const
{
    return {textOriginX() + cell.width * column, topEdge() + cell.height * row, cell.width * widthInColumns,
            cell.height};
}

TerminalGridGeometry::Cell TerminalGridGeometry::cellUnder(QPointF point, CellSize cell) const
{
    return {static_cast<int>(std::floor((point.x() - textOriginX()) / cell.width)),
            static_cast<int>(std::floor((point.y() - topEdge()) / cell.height))};
}

std::optional<TerminalGridGeometry::Cell> TerminalGridGeometry::cellAt(QPointF point, CellSize cell,
                                                                       GridSize grid) const
{
    if (!(cell.width > 0) || !(cell.height > 0))
        return std::nullopt;
    const Cell under = cellUnder(point, cell);
    if (!(under.column >= 0 && under.column < grid.columns && under.row >= 0 && under.row < grid.rows))
        return std::nullopt;
    return under;
}

std::optional<QSizeF> TerminalGridGeometry::textRoom(QSizeF canvas) const
{
    const double w = scrollbarWidth();
    const double i = inset();
    if (!(canvas.width() > w + 2 * i) || !(canvas.height() > 2 * i))
        return std::nullopt;
    return QSizeF(canvas.width() - 2 * i - w, canvas.height() - 2 * i);
}

GridSize TerminalGridGeometry::gridFitting(QSizeF room, CellSize cell)
{
    return {int(std::trunc(room.width() / cell.width)), int(std::trunc(room.height() / cell.height))};
}

QRectF TerminalGridGeometry::scrollerFrame(QSizeF canvas) const
{
    const double edge = sunkenEdge ? sunkenEdgeWidth : 0;
    const QRectF inside(edge, edge, canvas.width() - 2 * edge, canvas.height() - 2 * edge);
    const double w = scrollbarWidth();
    const double left = scrollbarOnLeft ? inside.left() : inside.right() - w;
    return {left, inside.top(), w, inside.height()};
}

QSizeF TerminalGridGeometry::contentSize(GridSize grid, CellSize cell) const
{
    const double width = std::ceil(cell.width * grid.columns + 2 * inset() + scrollbarWidth());
    return {width, cell.height * grid.rows + 2 * inset()};
}

} // namespace app
