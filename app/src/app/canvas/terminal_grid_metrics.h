/*
 * TerminalGridMetrics: the size of one terminal cell for a font, from the advance of "M" and the
 * font's line height, rounded to whole device pixels so that every cell edge falls on a pixel.
 * The canvas, the window sizing and the composition overlay measure cells here and nowhere else.
 */
#pragma once

class QFont;

namespace app {

// What a font says about itself, in logical pixels; descent is positive, as Qt reports it.
struct FontMeasures {
    double advance = 0; // of "M" set alone
    double ascent = 0;
    double descent = 0;
    double leading = 0;

    static FontMeasures of(const QFont &font);
};

struct CellSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const CellSize &, const CellSize &) = default;
};

struct TerminalGridMetrics {
    static constexpr double extraLineHeight = 4;

    double advance = 0;
    double cellWidth = 0;
    double cellHeight = 0;

    // Width: the advance rounded up to a whole device pixel (a half pixel at ratio 2). Height:
    // ascent + descent + leading + 4 rounded up to a whole logical pixel, which is whole device
    // pixels at ratios 1 and 2 alike.
    static TerminalGridMetrics of(const FontMeasures &measures, double devicePixelRatio);
    static TerminalGridMetrics of(const QFont &font, double devicePixelRatio);

    CellSize cell() const { return {cellWidth, cellHeight}; }

    friend bool operator==(const TerminalGridMetrics &, const TerminalGridMetrics &) = default;
};

// value rounded up to the next multiple of 1 / devicePixelRatio (a ratio below 1 counts as 1).
double ceilToDevicePixels(double value, double devicePixelRatio);

} // namespace app
