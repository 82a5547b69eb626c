/*
 * TerminalGridPainter: one drawing pass of a terminal canvas's grid: the default and per-cell
 * backgrounds, text in runs of simple cells as glyph runs of the canvas's ASCII glyphs, cells
 * drawn alone and decorated text through its cell glyphs, underline, strikethrough, dim and bold,
 * the cursor, the accessibility text and the scroller. Reads the grid through the source's screen
 * view (session/terminal_screen_view.h), cell by cell in place, and of its canvas only what
 * GridPaintSurface hands it.
 */
#pragma once

#include "app/canvas/terminal_grid_geometry.h"
#include "app/canvas/terminal_grid_metrics.h"
#include "app/canvas/terminal_text_layout.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QRegion>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class QScrollBar;
class QWidget;
struct kx_cell;

namespace app {

class AsciiGlyphs;
class CellGlyphs;
class DrawnRows;
class TerminalComposition;
class TerminalGridSource;
class TerminalScreenView;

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
    AsciiGlyphs &glyphs;
    CellGlyphs &cells;
    DrawnRows &drawn;
    std::vector<std::string> &rowTexts; // each row's accessibility text as last drawn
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
    // Draws the rows the dirty region touches and answers the screen's accessibility text.
    std::string paint(const QRegion &dirty);
    // The widget's band across a row: what a changed row repaints.
    static QRect rowBand(const TerminalGridGeometry &geometry, CellSize cell, int width, int row);
    // What the shown scroller covers of the widget: no row is drawn for it.
    static QRect scrollerArea(const QScrollBar &scroller);

    // The scroller's knob is light on dark backgrounds: (299 R + 587 G + 114 B) >> 10 below 125.
    static bool wantsLightKnob(std::uint32_t background);
    // The scroller's property that names its knob style, "light" or "dark", set on every draw.
    static constexpr const char *knobStyleProperty = "knobStyle";
    // Width 1, one printable ASCII byte, and not a space that is underlined or struck through.
    static bool isSimpleCell(const kx_cell &cell);

private:
    // The scroller shown for the screen's scroll position, after every draw.
    static void showScrollPosition(QScrollBar &scroller, const TerminalGridGeometry &geometry,
                                   const TerminalScreenView &screen);

    struct Run {
        const kx_cell *first = nullptr;
        int column = 0;
        std::string bytes;
    };

    QColor colour(std::uint32_t rgb);
    QColor foreground(const kx_cell &cell);
    QRectF cellRect(int column, int row, int widthInColumns) const;
    // Draws a row and answers its accessibility text.
    std::string paintRow(int row);
    void flush(Run &run, int row);
    // A run of simple cells as one glyph run, laid out only when the font lacks a glyph.
    void drawRun(const std::string &bytes, const kx_cell &style, double tracking, QPointF topLeft);
    void drawAlone(const kx_cell &cell, int column, int row);
    void drawCached(const std::string &bytes, bool bold, std::optional<double> tracking, const QColor &colour,
                    QPointF topLeft);
    void drawDecorated(const std::string &bytes, const kx_cell &style, double tracking, QPointF topLeft);
    void drawCursor();
    // The knob style for the default background, and the scroller's groove in that background.
    void styleScroller(std::uint32_t background);

    const GridPaintSurface &surface_;
    TerminalScreenView &screen_;
    QPainter painter_;
    TerminalGridGeometry geometry_;
    CellSize cell_;
    std::uint32_t background_ = 0;
};

} // namespace app
