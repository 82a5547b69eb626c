/*
 * The arithmetic of window sizes and positions, in logical pixels with Qt's top-left origin and
 * y growing downwards: content sizes for a grid, the opening size, placing a frame inside an
 * area and where a window opens (from ui/window_placement.h), the remote side's pixel and move
 * requests and the position and pixel-size reports. Pure functions; TerminalWindowController
 * feeds them the window, screen and canvas.
 */
#pragma once

#include "app/canvas/terminal_grid_geometry.h"
#include "app/canvas/terminal_grid_metrics.h"
#include "app/ui/window_placement.h"

#include "kit/records/terminal_choices.h"

#include <QMarginsF>
#include <QPoint>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>
#include <utility>

namespace app::WindowSizing {

// The window's own minimum, lowered to a smaller terminal size set by the application.
inline constexpr QSizeF windowMinimum{480, 320};
// The grids the canvas may be given (the bounds of kit::TerminalDimensions).
inline constexpr int minimumColumns = 2;
inline constexpr int maximumColumns = 1000;
inline constexpr int minimumRows = 2;
inline constexpr int maximumRows = 500;

// The window manager's decorations around the content area.
QRectF contentRect(const QRectF &frame, const QMarginsF &decorations);
QSizeF frameSize(const QSizeF &content, const QMarginsF &decorations);

// Keeping a frame inside an area and where a window opens, shared with every window.
using app::openingOrigin;
using app::positionWithin;

// The window minimum after a terminal size made the content this small.
QSizeF loweredMinimum(QSizeF content);

// The content that shows the grid: the canvas (width rounded up to a whole pixel, cut to
// maximumWidth when given) above a footer of footerHeight.
QSizeF gridContentSize(GridSize grid, CellSize cell, const TerminalGridGeometry &geometry,
                       double footerHeight, std::optional<double> maximumWidth);

// An opening size no taller than the limit; its width was cut in gridContentSize.
QSizeF openingContentSize(QSizeF content, const std::optional<QSizeF> &limit);

bool fitsWithin(QSizeF size, QSizeF limit);

// What a remote pixel-size request is measured against.
struct PixelRequestRoom {
    QSizeF limit; // the content rectangle of the screen's visible area
    double scale = 1; // device pixels per logical pixel
    QSizeF canvas; // the canvas's current size
    TerminalGridGeometry geometry; // the inset and whether the scroll bar is on
    std::function<double(double width)> footerHeight;
    kit::TerminalResizePolicy policy = kit::TerminalResizePolicy::resizeGrid;
    CellSize cell; // the canvas's current cell
    CellSize smallestCell; // the cell at the smallest font the scaling policies use
    GridSize grid; // the session's current grid
};

// The content size for a canvas of width x height device pixels (-1 keeps that extent, 0 takes
// what the screen allows), or absent when it does not fit or gives no usable grid.
std::optional<QSizeF> pixelContentSize(int width, int height, const PixelRequestRoom &room);

// A frame origin for the remote side's point, measured from the screen's top-left corner.
QPointF requestedOrigin(QPoint point, const QRectF &screen);

// The answers to the remote side's geometry queries: the frame's offset from the screen's
// top-left corner as the bit patterns of two signed 16-bit values, and the canvas in device
// pixels; absent when a value does not fit.
std::optional<std::pair<int, int>> positionReport(const QRectF &frame, const QRectF &screen);
std::optional<std::pair<int, int>> pixelSizeReport(QSizeF canvas, double scale);

// The smallest content a user may drag the window to: the rest of the content around the
// canvas plus the minimum canvas.
QSizeF draggingMinimum(QSizeF content, QSizeF canvas, QSizeF minimumCanvas);

} // namespace app::WindowSizing
