/*
 * The drawing pass of a terminal canvas (terminal_grid_painter.h).
 */
#include "app/canvas/terminal_grid_painter.h"

#include "app/canvas/ascii_glyphs.h"
#include "app/canvas/cell_glyphs.h"
#include "app/canvas/drawn_rows.h"
#include "app/canvas/scroller_knob_style.h"

#include "app/canvas/terminal_accessible_text.h"
#include "app/canvas/terminal_composition.h"
#include "app/canvas/terminal_grid_source.h"
#include "app/canvas/terminal_text_layout.h"

#include "kit/records/terminal_options.h"

#include <QScrollBar>
#include <QStaticText>
#include <qdrawutil.h>

#include <cstring>

namespace app {

namespace {

QString decoded(const std::string &bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())); // invalid bytes become U+FFFD
}

std::string trimmedTrailingSpaces(const std::string &bytes)
{
    const std::size_t end = bytes.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : bytes.substr(0, end + 1);
}

} // namespace

TerminalGridPainter::TerminalGridPainter(const GridPaintSurface &surface)
    : surface_(surface), screen_(surface.source.screen()), painter_(&surface.widget),
      geometry_(surface.geometry), cell_(surface.cell)
{
}

bool TerminalGridPainter::wantsLightKnob(std::uint32_t background)
{
    const std::uint32_t red = (background >> 16) & 0xFF;
    const std::uint32_t green = (background >> 8) & 0xFF;
    const std::uint32_t blue = background & 0xFF;
    return ((299 * red + 587 * green + 114 * blue) >> 10) < 125;
}

bool TerminalGridPainter::isSimpleCell(const kx_cell &cell)
{
    const auto first = static_cast<unsigned char>(cell.text[0]);
    if (cell.width != 1 || first < 0x20 || first > 0x7E || cell.text[1] != '\0')
        return false;
    return !(first == ' ' && (cell.underline || cell.strikethrough));
}

QColor TerminalGridPainter::colour(std::uint32_t rgb)
{
    auto &cache = surface_.colours;
    if (const auto found = cache.find(rgb); found != cache.end())
        return found->second;
    if (cache.size() > colourCacheLimit)
        cache.clear();
    const QColor made = QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    cache.emplace(rgb, made);
    return made;
}

QColor TerminalGridPainter::foreground(const kx_cell &cell)
{
    QColor c = colour(cell.fg);
    if (cell.dim)
        c.setAlphaF(dimAlpha);
    return c;
}

QRectF TerminalGridPainter::cellRect(int column, int row, int widthInColumns) const
{
    return geometry_.cellRect(column, row, widthInColumns, cell_);
}

std::string TerminalGridPainter::paint(const QRegion &dirty)
{
    background_ = screen_.paletteColour(defaultBackground);
    styleScroller(background_);

    const QRectF bounds = surface_.widget.rect();
    if (geometry_.sunkenEdge) {
        painter_.save();
        painter_.setClipRegion(dirty);
        qDrawShadePanel(&painter_, surface_.widget.rect(), surface_.widget.palette(), true,
                        int(TerminalGridGeometry::sunkenEdgeWidth));
        painter_.restore();
    }
    const double edge = geometry_.sunkenEdge ? TerminalGridGeometry::sunkenEdgeWidth : 0;
    const QRect inside = bounds.adjusted(edge, edge, -edge, -edge).toAlignedRect();

    // A row outside the dirty region shows what it showed, and keeps its text. The background
    // is filled row by row: Qt spreads a fill of the whole canvas over its worker threads.
    // Nor does a repaint of the scroller alone draw rows.
    QRegion unfilled = dirty & inside;
    const QRegion rowsDirty = unfilled - scrollerArea(surface_.scroller);
    std::vector<std::string> &lines = surface_.rowTexts;
    lines.resize(std::size_t(screen_.rows()));
    surface_.drawn.startPass(screen_);
    // Text is drawn clipped to its cells, each clip dropped after it: cheaper than a saved
    // painter state per run. The pens and fonts the rows set end with them.
    painter_.save();
    for (int row = 0; row < screen_.rows(); ++row) {
        const QRect band = rowBand(geometry_, cell_, surface_.widget.width(), row) & inside;
        if (!rowsDirty.intersects(band))
            continue;
        painter_.fillRect(band, colour(background_));
        unfilled -= band;
        lines[std::size_t(row)] = paintRow(row);
        surface_.drawn.drew(screen_, row);
    }
    painter_.restore();
    for (const QRect &rest : unfilled)
        painter_.fillRect(rest, colour(background_));
    drawCursor();
    if (!surface_.composition.isEmpty())
        surface_.composition.draw(painter_, surface_.compositionOrigin);

    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i)
            text += '\n';
        text += lines[i];
    }
    showScrollPosition(surface_.scroller, geometry_, screen_);
    return text;
}

QRect TerminalGridPainter::rowBand(const TerminalGridGeometry &geometry, CellSize cell, int width, int row)
{
    const QRectF cellArea = geometry.cellRect(0, row, 1, cell);
    return QRectF(0, cellArea.top(), width, cellArea.height()).toAlignedRect();
}

QRect TerminalGridPainter::scrollerArea(const QScrollBar &scroller)
{
    return scroller.isVisible() ? scroller.geometry() : QRect();
}

std::string TerminalGridPainter::paintRow(int row)
{
    Run run;
    std::string rowText;
    const int columns = screen_.columns();
    for (int column = 0; column < columns; ++column) {
        const kx_cell *cell = screen_.cell(column, row);
        if (!cell || cell->width <= 0)
            continue; // the covered half of a wide character draws nothing of its own
        if (cell->bg != background_)
            painter_.fillRect(cellRect(column, row, cell->width), colour(cell->bg));
        rowText += accessibleCellText(*cell);
        if (!isSimpleCell(*cell)) {
            flush(run, row);
            drawAlone(*cell, column, row);
            continue;
        }
        const kx_cell *first = run.first;
        const bool joins = first && first->fg == cell->fg && first->bold == cell->bold &&
                           first->underline == cell->underline &&
                           first->strikethrough == cell->strikethrough && first->dim == cell->dim &&
                           column == run.column + int(run.bytes.size());
        if (!joins) {
            flush(run, row);
            run.first = cell;
            run.column = column;
        }
        run.bytes += cell->text[0];
    }
    flush(run, row);
    return accessibleLine(rowText).toStdString();
}

void TerminalGridPainter::flush(Run &run, int row)
{
    if (!run.first)
        return;
    const kx_cell &style = *run.first;
    const std::string drawn = trimmedTrailingSpaces(run.bytes);
    if (!drawn.empty()) {
        const QRectF rect = cellRect(run.column, row, int(run.bytes.size()));
        const double tracking = cell_.width - (style.bold ? surface_.boldAdvance : surface_.regularAdvance);
        const QPointF topLeft(rect.left(), rect.top() + textTop);
        painter_.setClipRect(rect);
        if (style.underline || style.strikethrough)
            drawDecorated(drawn, style, tracking, topLeft);
        else
            drawRun(drawn, style, tracking, topLeft);
        painter_.setClipping(false);
    }
    run.first = nullptr;
    run.bytes.clear();
}

void TerminalGridPainter::drawRun(const std::string &bytes, const kx_cell &style, double tracking,
                                  QPointF topLeft)
{
    const bool bold = style.bold != 0;
    const std::optional<QGlyphRun> glyphs =
        surface_.glyphs.run(bytes, bold ? surface_.boldFont : surface_.regularFont, bold, cell_.width);
    if (!glyphs) {
        drawCached(bytes, bold, tracking, foreground(style), topLeft);
        return;
    }
    painter_.setPen(foreground(style));
    painter_.drawGlyphRun(topLeft, *glyphs);
}

void TerminalGridPainter::drawAlone(const kx_cell &cell, int column, int row)
{
    const std::string bytes = cell.text;
    const bool decorated = cell.underline || cell.strikethrough;
    // A bare space draws nothing; an underlined or struck-through one draws its line.
    if (bytes.empty() || (bytes == " " && !decorated))
        return;
    const QRectF rect = cellRect(column, row, cell.width);
    const QPointF topLeft(rect.left(), rect.top() + textTop);
    painter_.setClipRect(rect);
    if (decorated) {
        drawDecorated(bytes, cell, 0, topLeft);
    } else {
        const bool bold = cell.bold != 0;
        painter_.setPen(foreground(cell));
        surface_.cells.draw(painter_, TextKey{bytes, bold, std::nullopt},
                            bold ? surface_.boldFont : surface_.regularFont, topLeft);
    }
    painter_.setClipping(false);
}

void TerminalGridPainter::drawCached(const std::string &bytes, bool bold, std::optional<double> tracking,
                                     const QColor &colour, QPointF topLeft)
{
    TerminalTextLayout::Key key{bytes, bold, tracking};
    const QFont font = keyedFont(bold ? surface_.boldFont : surface_.regularFont, key);
    const QStaticText *line = surface_.lines.find(key);
    QStaticText made;
    if (!line) {
        made.setText(decoded(bytes));
        made.setTextFormat(Qt::PlainText);
        made.setPerformanceHint(QStaticText::AggressiveCaching);
        made.prepare(painter_.transform(), font);
        line = surface_.lines.store(key, QStaticText(made));
        if (!line)
            line = &made;
    }
    painter_.setFont(font);
    painter_.setPen(colour);
    painter_.drawStaticText(topLeft, *line);
}

void TerminalGridPainter::drawDecorated(const std::string &bytes, const kx_cell &style, double tracking,
                                        QPointF topLeft)
{
    const bool bold = style.bold != 0;
    const std::optional<double> spacing = tracking != 0 ? std::optional<double>(tracking) : std::nullopt;
    const TextKey key{bytes, bold, spacing, style.underline != 0, style.strikethrough != 0};
    painter_.setPen(foreground(style));
    surface_.cells.draw(painter_, key, bold ? surface_.boldFont : surface_.regularFont, topLeft);
}

void TerminalGridPainter::drawCursor()
{
    const TerminalScreenView::Cursor at = screen_.cursor();
    const int x = at.column;
    const int y = at.row;
    if (!at.visible || y < 0 || y >= screen_.rows())
        return;
    const QRectF rect = cellRect(x, y, 1);
    const QColor cursor = colour(screen_.paletteColour(cursorColour));
    if (!surface_.windowFocus) {
        painter_.setPen(QPen(cursor, 1));
        painter_.setBrush(Qt::NoBrush);
        painter_.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        return;
    }
    switch (surface_.source.options().value(kit::TerminalValue::cursor_type)) {
    case 1: // underline
        painter_.fillRect(QRectF(rect.left(), rect.bottom() - 2, rect.width(), 2), cursor);
        return;
    case 2: // vertical line
        painter_.fillRect(QRectF(rect.left(), rect.top(), 2, rect.height()), cursor);
        return;
    default: // block, with the character under it in the cursor-text colour
        painter_.fillRect(rect, cursor);
        if (const kx_cell *cell = screen_.cell(x, y); cell && cell->text[0] != '\0') {
            painter_.setFont(surface_.regularFont);
            painter_.setPen(colour(screen_.paletteColour(cursorText)));
            painter_.drawText(
                QPointF(rect.left(), rect.top() + textTop + QFontMetricsF(surface_.regularFont).ascent()),
                QString::fromUtf8(cell->text));
        }
        return;
    }
}

void TerminalGridPainter::showScrollPosition(QScrollBar &bar, const TerminalGridGeometry &geometry,
                                             const TerminalScreenView &screen)
{
    QScrollBar *scroller = &bar;
    const auto [total, start, page] = screen.scrollPosition();
    const bool shown = geometry.scrollbarWidth() > 0 && page < total;
    if (scroller->isVisible() != shown)
        scroller->setVisible(shown);
    if (scroller->isEnabled() != shown)
        scroller->setEnabled(shown);
    // Lines as units: the range covers every top line the view can have.
    const QSignalBlocker quiet(scroller);
    scroller->setRange(0, std::max(0, total - page));
    scroller->setPageStep(std::max(1, page));
    scroller->setValue(page < total ? start : std::max(0, total - page));
}

void TerminalGridPainter::styleScroller(std::uint32_t background)
{
    QScrollBar *scroller = &surface_.scroller;
    const bool light = wantsLightKnob(background);
    const QString style = light ? QStringLiteral("light") : QStringLiteral("dark");
    if (scroller->property(knobStyleProperty).toString() != style)
        scroller->setProperty(knobStyleProperty, style);
    ScrollerKnobStyle::setColours(*scroller, colour(background),
                                  light ? QColor(0xD0, 0xD0, 0xD0) : QColor(0x40, 0x40, 0x40));
}

} // namespace app
