/*
 * The rows a canvas last drew (drawn_rows.h).
 */
#include "app/canvas/drawn_rows.h"

#include "app/canvas/terminal_grid_painter.h"

#include <tidewell/kx.h>

#include <cstring>
#include <string_view>

namespace app {

namespace {

bool sameCursor(const TerminalScreenView::Cursor &a, const TerminalScreenView::Cursor &b)
{
    return a.column == b.column && a.row == b.row && a.visible == b.visible;
}

} // namespace

std::size_t DrawnRows::digest(const TerminalScreenView &screen, int row)
{
    // The text up to its end and every field after it: the bytes past a cell's NUL are not its own.
    constexpr std::size_t fieldsSize = sizeof(kx_cell) - offsetof(kx_cell, fg);
    thread_local std::string bytes; // kept, so a row costs no allocation
    bytes.clear();
    for (int column = 0; column < screen.columns(); ++column) {
        const kx_cell *cell = screen.cell(column, row);
        if (!cell)
            continue;
        bytes.append(cell->text, strnlen(cell->text, sizeof cell->text));
        bytes += '\0';
        bytes.append(reinterpret_cast<const char *>(&cell->fg), fieldsSize);
    }
    return std::hash<std::string_view>{}(bytes);
}

std::size_t DrawnRows::current(const TerminalScreenView &screen, int row) const
{
    const std::uint64_t revision = screen.paintRevision();
    if (current_.paintRevision != revision || current_.columns != screen.columns() ||
        current_.rows.size() != std::size_t(screen.rows())) {
        current_.paintRevision = revision;
        current_.columns = screen.columns();
        current_.rows.assign(std::size_t(screen.rows()), std::nullopt);
    }
    std::optional<std::size_t> &kept = current_.rows[std::size_t(row)];
    if (!kept)
        kept = digest(screen, row);
    return *kept;
}

DrawnRows::Frame DrawnRows::frameOf(const TerminalScreenView &screen)
{
    return {screen.columns(), screen.rows(), screen.paletteColour(TerminalGridPainter::defaultBackground),
            screen.paletteColour(TerminalGridPainter::cursorColour),
            screen.paletteColour(TerminalGridPainter::cursorText)};
}

std::vector<int> DrawnRows::changedRows(const TerminalScreenView &screen) const
{
    std::vector<int> changed;
    const bool whole = frame_ != frameOf(screen);
    const TerminalScreenView::Cursor cursor = screen.cursor();
    const bool cursorMoved = !sameCursor(cursor, cursor_);
    for (int row = 0; row < screen.rows(); ++row) {
        const bool cursorRow = cursorMoved && (row == cursor.row || row == cursor_.row);
        if (whole || cursorRow || rows_[std::size_t(row)] != current(screen, row))
            changed.push_back(row);
    }
    return changed;
}

void DrawnRows::startPass(const TerminalScreenView &screen)
{
    const Frame now = frameOf(screen);
    if (frame_ != now) {
        frame_ = now;
        rows_.assign(std::size_t(now.rows), std::nullopt);
    }
    cursor_ = screen.cursor();
}

void DrawnRows::drew(const TerminalScreenView &screen, int row)
{
    rows_[std::size_t(row)] = current(screen, row);
}

} // namespace app
