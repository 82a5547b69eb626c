/*
 * The composition probe's band and light-pixel count (composition_probe.h).
 */
#include "app/verification/defaultselftest/composition_probe.h"

#include "app/verification/core/light_pixels.h"

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace app::verification {

ProbeBand ProbeBand::of(double top, double cellHeight, double scale, int pixelWidth)
{
    ProbeBand band;
    band.firstRow = static_cast<int>(std::floor(top * scale));
    band.endRow = static_cast<int>(std::trunc(scale * (top + cellHeight + extraRows)));
    band.columnLimit = std::min(pixelWidth, static_cast<int>(std::floor(scale * widthInPoints)));
    return band;
}

int lightPixelsInBand(const QImage &image, const ProbeBand &band)
{
    int count = 0;
    const int height = image.height();
    const int columns = std::min(band.columnLimit, image.width());
    for (int row = 0; row < height; ++row) {
        if (!band.holdsRow(row) && !band.holdsRow(height - 1 - row))
            continue;
        for (int column = ProbeBand::firstColumn; column < columns; ++column) {
            const QColor colour = image.pixelColor(column, row).toRgb();
            if (colour.isValid() && isLightColour(colour.redF(), colour.greenF(), colour.blueF()))
                ++count;
        }
    }
    return count;
}

} // namespace app::verification
