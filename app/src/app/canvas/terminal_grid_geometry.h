/*
 * TerminalGridGeometry: where the cell grid sits in a terminal canvas (sunken edge, text padding,
 * scroll bar on either side) and the sizes that follow from it: the grid a canvas size holds,
 * the scroller's frame, and the content size of a grid. Pure arithmetic in logical pixels,
 * shared by the canvas's layout and drawing and by the window sizing.
 */
#pragma once

#include "app/canvas/terminal_grid_metrics.h"

#include <QRectF>
#include <QSizeF>

#include <optional>

namespace kit {
struct TerminalOptions;
}

namespace app {

struct GridSize {
    int columns = 0;
    int rows = 0;
    friend bool operator==(const GridSize &, const GridSize &) = default;
};

struct TerminalGridGeometry {
    static constexpr double sunkenEdgeWidth = 2;
    static constexpr double shownScrollbarWidth = 16;

    bool sunkenEdge = false;
    double textPadding = 0;
    bool scrollbarShown = false;
    bool scrollbarOnLeft = false;

    // The options' choices; whether the scroll bar shows depends on full screen.
    static TerminalGridGeometry of(const kit::TerminalOptions &options, bool inFullScreen);

    double scrollbarWidth() const { return scrollbarShown ? shownScrollbarWidth : 0; }
    // Applied on each of the four sides of the grid.
    double inset() const { return (sunkenEdge ? sunkenEdgeWidth : 0) + textPadding; }
    double textOriginX() const { return (scrollbarOnLeft ? scrollbarWidth() : 0) + inset(); }
    double topEdge() const { return inset(); }
    QRectF cellRect(int column, int row, int widthInColumns, CellSize cell) const;
    struct Cell {
        int column = 0;
        int row = 0;
    };
    // The cell under a point of the canvas, counted from the grid's first cell: negative or past
    // the grid's end outside it (the mouse reports; the engine clamps them).
    Cell cellUnder(QPointF point, CellSize cell) const;
    // The cell of the grid under a point, absent outside the grid.
    std::optional<Cell> cellAt(QPointF point, CellSize cell, GridSize grid) const;

    // The room for text in a canvas of this size; absent when the canvas cannot hold the inset
    // and the scroll bar (the layout then keeps its grid and scroller as they are).
    std::optional<QSizeF> textRoom(QSizeF canvas) const;
    // Whole cells that fit in the room, cut towards zero.
    static GridSize gridFitting(QSizeF room, CellSize cell);
    QRectF scrollerFrame(QSizeF canvas) const;

    // The canvas size that shows exactly this grid: the width rounded up to a whole pixel.
    QSizeF contentSize(GridSize grid, CellSize cell) const;
};

} // namespace app
