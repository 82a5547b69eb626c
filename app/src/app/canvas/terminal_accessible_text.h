/*
 * The screen as accessibility reads it: one line per row, made of the row's cell texts (a space
 * for an empty cell; the covered half of a wide character adds nothing), decoded as UTF-8 and
 * trimmed at both ends, the lines joined with line feeds. TerminalGridPainter keeps the canvas's
 * text by these rules as it draws; TerminalCanvasAccessible reads the last rendered grid back
 * from the screen view into an AccessibleScreen to place carets and characters on cells.
 */
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct kx_cell;

namespace app {

class TerminalScreenView;

// A cell's contribution to its row's text, as UTF-8.
std::string_view accessibleCellText(const kx_cell &cell);
// A row's line from the concatenated cell texts; ill-formed bytes read as U+FFFD.
QString accessibleLine(std::string_view rowBytes);

// The rows of the screen's last rendered grid with where each cell's text lies in the joined
// text, in UTF-16 units as accessibility counts them.
class AccessibleScreen {
public:
    explicit AccessibleScreen(const TerminalScreenView &screen);

    struct Place {
        int row = 0;
        int column = 0;
        int width = 1; // in columns
    };

    const QString &text() const { return text_; }
    // The offset of the character at or after a cell, clamped to its row's line; the offset of
    // the line's end for cells after it.
    int offsetOf(int column, int row) const;
    // offsetOf for a text the painter drew from the screen's grid, reading only that row: the
    // caret after every draw costs one row, not the screen.
    static int caretOffset(const TerminalScreenView &screen, const QString &text, int column, int row);
    // The cell that holds the character at an offset; a line's end (its line feed) lies on the
    // cell after the line's last character. Absent outside the text.
    std::optional<Place> placeOf(int offset) const;

private:
    struct Span {
        int column, width, start; // start: offset in the row's line
    };
    struct Row {
        int start = 0; // offset of the line in the text
        int length = 0;
        std::vector<Span> spans;
    };

    // A row's line and its cells' places in it; start is left 0.
    static Row readRow(const TerminalScreenView &screen, int row, QString &line);
    static int offsetIn(const Row &row, int column);

    QString text_;
    std::vector<Row> rows_;
};

} // namespace app
