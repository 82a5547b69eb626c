/*
 * The accessibility text of a terminal grid and its cell places (terminal_accessible_text.h).
 */
#include "app/canvas/terminal_accessible_text.h"

#include "app/session/terminal_screen_view.h"

#include <algorithm>

namespace app {

std::string_view accessibleCellText(const kx_cell &cell)
{
    if (cell.text[0] == '\0')
        return " ";
    return cell.text; // NUL-terminated within its 64 bytes
}

QString accessibleLine(std::string_view rowBytes)
{
    return QString::fromUtf8(rowBytes.data(), qsizetype(rowBytes.size())).trimmed();
}

AccessibleScreen::Row AccessibleScreen::readRow(const TerminalScreenView &screen, int row, QString &line)
{
    std::string bytes;
    Row result;
    int units = 0; // of the untrimmed row
    for (int column = 0; column < screen.columns(); ++column) {
        const kx_cell *cell = screen.cell(column, row);
        if (!cell || cell->width <= 0)
            continue;
        const std::string_view text = accessibleCellText(*cell);
        result.spans.push_back({column, cell->width, units});
        units += int(QString::fromUtf8(text.data(), qsizetype(text.size())).size());
        bytes += text;
    }
    const QString untrimmed = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    line = untrimmed.trimmed();
    const auto firstInk =
        std::find_if(untrimmed.begin(), untrimmed.end(), [](QChar c) { return !c.isSpace(); });
    const int lead = int(firstInk - untrimmed.begin());
    for (Span &span : result.spans)
        span.start -= lead;
    result.length = int(line.size());
    return result;
}

AccessibleScreen::AccessibleScreen(const TerminalScreenView &screen)
{
    for (int row = 0; row < screen.rows(); ++row) {
        QString line;
        Row r = readRow(screen, row, line);
        if (row > 0)
            text_ += QLatin1Char('\n');
        r.start = int(text_.size());
        text_ += line;
        rows_.push_back(std::move(r));
    }
}

int AccessibleScreen::offsetIn(const Row &row, int column)
{
    for (const Span &span : row.spans)
        if (span.column + span.width > column)
            return row.start + std::clamp(span.start, 0, row.length);
    return row.start + row.length;
}

int AccessibleScreen::offsetOf(int column, int row) const
{
    if (rows_.empty())
        return 0;
    return offsetIn(rows_[std::size_t(std::clamp(row, 0, int(rows_.size()) - 1))], column);
}

int AccessibleScreen::caretOffset(const TerminalScreenView &screen, const QString &text, int column, int row)
{
    if (row < 0)
        return 0;
    qsizetype lineStart = 0;
    for (int r = 0; r < row; ++r) {
        const qsizetype feed = text.indexOf(QLatin1Char('\n'), lineStart);
        if (feed < 0)
            return int(text.size()); // below the drawn lines
        lineStart = feed + 1;
    }
    QString line;
    Row r = readRow(screen, row, line);
    r.start = int(lineStart);
    return offsetIn(r, column);
}

std::optional<AccessibleScreen::Place> AccessibleScreen::placeOf(int offset) const
{
    if (offset < 0 || offset > int(text_.size()))
        return std::nullopt;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        const Row &r = rows_[row];
        if (offset > r.start + r.length)
            continue;
        const int inLine = offset - r.start;
        if (r.length == 0)
            return Place{int(row), 0, 1};
        const Span *at = nullptr;
        for (const Span &span : r.spans)
            if (span.start <= inLine && (inLine < r.length || span.start < r.length))
                at = &span;
        if (!at)
            return std::nullopt;
        if (inLine < r.length)
            return Place{int(row), at->column, at->width};
        return Place{int(row), at->column + at->width, 1};
    }
    return std::nullopt;
}

} // namespace app
