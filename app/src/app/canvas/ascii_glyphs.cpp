/*
 * The canvas's printable ASCII glyphs (ascii_glyphs.h).
 */
#include "app/canvas/ascii_glyphs.h"

#include <QFontMetricsF>
#include <QString>

#include <algorithm>

namespace app {

namespace {

constexpr char firstPrintable = ' ';

} // namespace

const AsciiGlyphs::Face &AsciiGlyphs::face(const QFont &font, bool bold)
{
    std::optional<Face> &slot = faces_[bold ? 1 : 0];
    if (slot)
        return *slot;
    Face made;
    made.raw = QRawFont::fromFont(font);
    made.ascent = QFontMetricsF(font).ascent();
    QString printable;
    for (char c = firstPrintable; c <= '~'; ++c)
        printable += QLatin1Char(c);
    const QList<quint32> indexes =
        made.raw.isValid() ? made.raw.glyphIndexesForString(printable) : QList<quint32>();
    made.complete = indexes.size() == qsizetype(made.glyphs.size()) &&
                    std::all_of(indexes.begin() + 1, indexes.end(), [](quint32 glyph) { return glyph != 0; });
    if (made.complete)
        std::copy(indexes.begin(), indexes.end(), made.glyphs.begin());
    slot = std::move(made);
    return *slot;
}

std::optional<QGlyphRun> AsciiGlyphs::run(std::string_view text, const QFont &font, bool bold,
                                          double cellWidth)
{
    const Face &used = face(font, bold);
    if (!used.complete)
        return std::nullopt;
    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(qsizetype(text.size()));
    positions.reserve(qsizetype(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ')
            continue;
        glyphs.append(used.glyphs[std::size_t(text[i] - firstPrintable)]);
        positions.append(QPointF(double(i) * cellWidth, used.ascent));
    }
    QGlyphRun run;
    run.setRawFont(used.raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    return run;
}

void AsciiGlyphs::removeAll()
{
    for (std::optional<Face> &slot : faces_)
        slot.reset();
}

} // namespace app
