/*
 * Marked text: updates, queries and layout (terminal_composition.h).
 */
#include "app/canvas/terminal_composition.h"

#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// Line breaks end a line in the layout as they do in the marked text.
QString layoutText(QString text) { return text.replace(QLatin1Char('\n'), QChar::LineSeparator); }

// The formats that lie outside [from, to) of the old text, moved for a replacement of that span
// by length characters, and the new ones placed at from.
QList<QTextLayout::FormatRange> replacedFormats(const QList<QTextLayout::FormatRange> &old, qsizetype from,
                                                qsizetype to, qsizetype length,
                                                const QList<QTextLayout::FormatRange> &added)
{
    QList<QTextLayout::FormatRange> result;
    for (const auto &f : old) {
        const qsizetype start = f.start;
        const qsizetype end = f.start + f.length;
        if (start < from)
            result.append({int(start), int(std::min(end, from) - start), f.format});
        if (end > to) {
            const qsizetype kept = std::max(start, to);
            result.append({int(kept - to + from + length), int(end - kept), f.format});
        }
    }
    for (const auto &f : added) {
        const qsizetype start = std::clamp<qsizetype>(f.start, 0, length);
        const qsizetype end = std::clamp<qsizetype>(f.start + f.length, start, length);
        if (end > start)
            result.append({int(from + start), int(end - start), f.format});
    }
    return result;
}

} // namespace

TerminalComposition::TerminalComposition() = default;
TerminalComposition::~TerminalComposition() = default;

const QColor &TerminalComposition::markedBackground()
{
    static const QColor colour = QColor::fromRgbF(0.14f, 0.20f, 0.26f, 1.0f);
    return colour;
}

bool TerminalComposition::set(const QString &text, const QList<QTextLayout::FormatRange> &formats,
                              Range selected, Range replacement)
{
    const qsizetype current = text_.size();
    const qsizetype added = text.size();
    if (replacement.location == notFound)
        replacement = {0, current};
    else if (replacement.location < 0)
        return false;
    if (replacement.location > current || replacement.length < 0 ||
        current - replacement.location < replacement.length)
        return false;
    if (added > limit || current - replacement.length + added > limit)
        return false;

    formats_ = replacedFormats(formats_, replacement.location, replacement.location + replacement.length,
                               added, formats);
    text_.replace(replacement.location, replacement.length, text);
    const qsizetype caret =
        selected.location == notFound ? added : std::clamp<qsizetype>(selected.location, 0, added);
    selection_ = {replacement.location + caret,
                  std::min(added - caret, std::max<qsizetype>(selected.length, 0))};
    layoutFont_.reset();
    return true;
}

void TerminalComposition::clear()
{
    text_.clear();
    formats_.clear();
    selection_ = {0, 0};
    layoutFont_.reset();
    layout_.reset();
}

std::optional<TerminalComposition::Substring> TerminalComposition::substring(Range range) const
{
    const qsizetype length = text_.size();
    if (range.location < 0 || range.location > length || range.length < 0)
        return std::nullopt;
    qsizetype start = range.location;
    qsizetype end = start + std::min(range.length, length - start);
    if (end > start) {
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text_);
        characters.setPosition(start);
        if (!characters.isAtBoundary())
            start = characters.toPreviousBoundary();
        characters.setPosition(end);
        if (!characters.isAtBoundary())
            end = characters.toNextBoundary();
    }
    QList<QTextLayout::FormatRange> formats;
    for (const auto &f : formats_) {
        const qsizetype from = std::max<qsizetype>(f.start, start);
        const qsizetype to = std::min<qsizetype>(f.start + f.length, end);
        if (to > from)
            formats.append({int(from - start), int(to - from), f.format});
    }
    return Substring{text_.mid(start, end - start), {start, end - start}, formats};
}

QList<QTextLayout::FormatRange> TerminalComposition::displayFormats(const QFont &font) const
{
    // Each run gets white text on the marked background, underlined, unless the input method
    // gave it those already; the font is always the terminal's.
    auto completed = [&font](QTextCharFormat format) {
        if (!format.hasProperty(QTextFormat::ForegroundBrush))
            format.setForeground(Qt::white);
        if (!format.hasProperty(QTextFormat::BackgroundBrush))
            format.setBackground(markedBackground());
        if (!format.hasProperty(QTextFormat::TextUnderlineStyle))
            format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        format.setFont(font, QTextCharFormat::FontPropertiesAll);
        return format;
    };
    QList<QTextLayout::FormatRange> display{{0, int(text_.size()), completed({})}};
    for (const auto &f : formats_)
        display.append({f.start, f.length, completed(f.format)});
    return display;
}

void TerminalComposition::layout(const QFont &font, double width)
{
    width = std::max(width, 1.0);
    if (layout_ && layoutFont_ == font && layoutWidth_ == width)
        return;
    layoutWidth_ = width;
    layout_ = std::make_unique<QTextLayout>(layoutText(text_), font);
    layout_->setFormats(displayFormats(font));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout_->setTextOption(option);
    layout_->setCacheEnabled(true);
    double y = 0;
    layout_->beginLayout();
    for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout_->endLayout();
    layoutFont_ = font;
}

QRectF TerminalComposition::usedRect() const
{
    if (!layout_ || layout_->lineCount() == 0)
        return {};
    double width = 0;
    for (int i = 0; i < layout_->lineCount(); ++i)
        width = std::max(width, layout_->lineAt(i).naturalTextWidth());
    const QTextLine last = layout_->lineAt(layout_->lineCount() - 1);
    return {0, 0, width, last.y() + last.height()};
}

qsizetype TerminalComposition::characterIndexAt(QPointF point) const
{
    if (text_.isEmpty() || !layout_ || point.x() < 0 || point.y() < 0)
        return notFound;
    for (int i = 0; i < layout_->lineCount(); ++i) {
        const QTextLine line = layout_->lineAt(i);
        if (point.y() < line.y() || point.y() >= line.y() + line.height())
            continue;
        const int end = line.textStart() + line.textLength();
        for (int p = line.textStart(); p < end;) {
            const int next = layout_->nextCursorPosition(p);
            if (point.x() >= line.cursorToX(p) && point.x() < line.cursorToX(next))
                return p;
            p = next > p ? next : p + 1;
        }
        return notFound;
    }
    return notFound;
}

TerminalComposition::RangeRect TerminalComposition::rectFor(Range range) const
{
    const qsizetype length = text_.size();
    if (range.location < 0 || range.location > length || range.length < 0 ||
        length - range.location < range.length || text_.isEmpty() || !layout_ || layout_->lineCount() == 0)
        return {QRectF(), {0, 0}};
    const int location = int(range.location);
    if (range.length > 0) {
        const QTextLine line = layout_->lineForTextPosition(location);
        const int end = std::min(int(range.location + range.length), line.textStart() + line.textLength());
        const double left = line.cursorToX(location);
        return {QRectF(left, line.y(), line.cursorToX(end) - left, line.height()),
                {range.location, end - location}};
    }
    const Range caret{range.location, 0};
    const QTextLine last = layout_->lineAt(layout_->lineCount() - 1);
    // After a final line break the caret starts the next line, which the layout may not hold.
    if (range.location == length && text_.endsWith(QLatin1Char('\n')) && last.textStart() < length)
        return {QRectF(0, last.y() + last.height(), 0, last.height()), caret};
    const QTextLine line = range.location == length ? last : layout_->lineForTextPosition(location);
    return {QRectF(line.cursorToX(location), line.y(), 0, line.height()), caret};
}

void TerminalComposition::draw(QPainter &painter, QPointF origin) const
{
    if (layout_)
        layout_->draw(&painter, origin);
}

} // namespace app
