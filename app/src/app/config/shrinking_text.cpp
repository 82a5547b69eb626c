/*
 * The shrinking rule (shrinking_text.h), measured with the text layout labels wrap by.
 */
#include "app/config/shrinking_text.h"

#include <QTextLayout>

#include <cmath>

namespace app {

namespace {

constexpr double smallestScale = 0.85;

} // namespace

int smallestShrunkSize(int pixelSize) { return static_cast<int>(std::lround(pixelSize * smallestScale)); }

bool fitsInLines(const QString &text, const QFont &font, int width, int lines)
{
    QTextLayout layout(QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator), font);
    layout.beginLayout();
    int taken = 0;
    bool narrowEnough = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        narrowEnough = narrowEnough && line.naturalTextWidth() <= width;
        ++taken;
    }
    layout.endLayout();
    return narrowEnough && taken <= lines;
}

std::optional<int> largestSizeWithin(const QFont &font, const QString &text, int width, int lines)
{
    QFont sized = font;
    for (int size = font.pixelSize(); size >= smallestShrunkSize(font.pixelSize()); --size) {
        sized.setPixelSize(size);
        if (fitsInLines(text, sized, width, lines))
            return size;
    }
    return std::nullopt;
}

} // namespace app
