/*
 * TerminalComposition: the marked text of an input method, kept apart from the terminal until it
 * is committed: at most 4096 UTF-16 units, its selection, its display formats and its layout in
 * the terminal's regular font, wrapped to the room right of the cursor. The canvas feeds it from
 * QInputMethodEvents and answers the input method's queries and hit tests from it.
 */
#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QTextLayout>

#include <limits>
#include <memory>
#include <optional>

class QPainter;

namespace app {

class TerminalComposition {
public:
    static constexpr qsizetype limit = 4096;
    // Like the platform's not-found index: larger than any location, distinct from negatives.
    static constexpr qsizetype notFound = std::numeric_limits<qsizetype>::max();

    // In UTF-16 units of the marked text; a location of notFound stands for "none given".
    struct Range {
        qsizetype location = 0;
        qsizetype length = 0;
        friend bool operator==(const Range &, const Range &) = default;
    };

    TerminalComposition();
    ~TerminalComposition();

    // Replaces the replacement range (notFound: all of it) with the text; false, changing
    // nothing, when a range leaves the marked text or the result would pass the limit.
    bool set(const QString &text, const QList<QTextLayout::FormatRange> &formats, Range selected,
             Range replacement);
    void clear();

    const QString &text() const { return text_; }
    bool isEmpty() const { return text_.isEmpty(); }
    Range selection() const { return selection_; }

    // Widened to whole characters (a surrogate pair, a letter with its combining marks); absent
    // for a range that does not start inside the marked text. The input method's formats come
    // with it, cut to the substring and counted from its start.
    struct Substring {
        QString text;
        Range actual;
        QList<QTextLayout::FormatRange> formats;
    };
    std::optional<Substring> substring(Range range) const;

    // Lays the text out in the font, wrapped at the width (at least 1).
    void layout(const QFont &font, double width);
    QRectF usedRect() const;
    // The character whose glyph holds the point (composition coordinates), else notFound.
    qsizetype characterIndexAt(QPointF point) const;
    // The part of the range on its first line; a zero range is the caret at its location.
    struct RangeRect {
        QRectF rect;
        Range actual;
    };
    RangeRect rectFor(Range range) const;
    void draw(QPainter &painter, QPointF origin) const;

    static const QColor &markedBackground();

private:
    QList<QTextLayout::FormatRange> displayFormats(const QFont &font) const;

    QString text_;
    QList<QTextLayout::FormatRange> formats_;
    Range selection_;
    std::unique_ptr<QTextLayout> layout_;
    std::optional<QFont> layoutFont_;
    double layoutWidth_ = 640;
};

} // namespace app
