/*
 * The pixel probe of the composition-rendering self-test: the band of pixel rows that holds
 * the marked text (from its top edge down one cell and 4 points more), its columns (from pixel
 * 4 up to 180 points), and the count of light pixels there (core/light_pixels.h). The
 * band's mirror about the middle row is counted too, so the count holds whichever way an
 * image's rows run.
 */
#pragma once

class QImage;

namespace app::verification {

struct ProbeBand {
    static constexpr int firstColumn = 4;
    static constexpr double widthInPoints = 180;
    static constexpr double extraRows = 4; // points below the cell

    int firstRow = 0;
    int endRow = 0; // not included
    int columnLimit = 0; // not included

    // `top` and `cellHeight` in points; `scale` pixels per point.
    static ProbeBand of(double top, double cellHeight, double scale, int pixelWidth);
    bool holdsRow(int row) const { return row >= firstRow && row < endRow; }
};

int lightPixelsInBand(const QImage &image, const ProbeBand &band);

} // namespace app::verification
