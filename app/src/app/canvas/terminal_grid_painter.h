/*
 * TerminalGridPainter: one drawing pass of a terminal canvas's grid: the default and per-cell
 * backgrounds, text in runs of simple cells through the canvas's line cache and other cells
 * alone, underline, strikethrough, dim and bold, the cursor, the accessibility text and the
 * scroller. Reads the grid through the source's screen view (session/terminal_screen_view.h),
 * cell by cell in place, and of its canvas only what GridPaintSurface hands it.
 */
#pragma once

#include "app/canvas/terminal_grid_geometry.h"
#include "app/canvas/terminal_grid_metrics.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPointF>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class QScrollBar;
class QWidget;
struct kx_cell;

namespace app {

class TerminalComposition;
class TerminalGridSource;
class TerminalScreenView;
class TerminalTextLayout;

// What one drawing pass reads of the canvas it draws, and the caches the canvas keeps for it
// between passes. The screen has had its paint pass and the marked text its layout.
struct GridPaintSurface {
    QWidget &widget; // painted on: its rectangle and palette
    TerminalGridSource &source;
    TerminalGridGeometry geometry;
    CellSize cell;
    const QFont &regularFont;
    const QFont &boldFont;
    double regularAdvance = 0;
    double boldAdvance = 0;
    bool windowFocus = false;
    TerminalTextLayout &lines;
    std::unordered_map<std::uint32_t, QColor> &colours;
    QScrollBar &scroller;
    const TerminalComposition &composition;
    QPointF compositionOrigin;
};

class TerminalGridPainter {
public:
    static constexpr double dimAlpha = 0.65;
    static constexpr std::size_t colourCacheLimit = 4096;
    static constexpr int defaultBackground = 258;
    static constexpr int cursorText = 260;
    static constexpr int cursorColour = 261;
    static constexpr double textTop = 2; // text is set this far below the cell's top edge

    explicit TerminalGridPainter(const GridPaintSurface &surface);
    // Draws the dirty rectangle's pass and answers the screen's accessibility text.
    std::string paint(const QRect &dirty);

    // The scroller's knob is light on dark backgrounds: (299 R + 587 G + 114 B) >> 10 below 125.
    static bool wantsLightKnob(std::uint32_t background);
    // Width 1, one printable ASCII byte, and not a space that is underlined or struck through.
    static bool isSimpleCell(const kx_cell &cell);

private:
    struct Run {
        const kx_cell *first = nullptr;
        int column = 0;
        std::string bytes;
    };

    QColor colour(std::uint32_t rgb);
    QColor foreground(const kx_cell &cell);
    QRectF cellRect(int column, int row, int widthInColumns) const;
    void paintRow(int row, std::vector<std::string> &lines);
    void flush(Run &run, int row);
    void drawAlone(const kx_cell &cell, int column, int row);
    void drawCached(const std::string &bytes, bool bold, std::optional<double> tracking, const QColor &colour,
                    QPointF topLeft);
    void drawDecorated(const QString &text, const kx_cell &style, double tracking, QPointF topLeft);
    void drawCursor();
    void updateScroller();
    void setKnobStyle(std::uint32_t background);

    const GridPaintSurface &surface_;
    TerminalScreenView &screen_;
    QPainter painter_;
    TerminalGridGeometry geometry_;
    CellSize cell_;
    std::uint32_t background_ = 0;
};

} // namespace app
