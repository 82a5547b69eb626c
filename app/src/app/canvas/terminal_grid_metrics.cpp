/*
 * Cell metrics from font measures (terminal_grid_metrics.h).
 */
#include "app/canvas/terminal_grid_metrics.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace app {

FontMeasures FontMeasures::of(const QFont &font)
{
    const QFontMetricsF metrics(font);
    return {metrics.horizontalAdvance(QStringLiteral("M")), metrics.ascent(), metrics.descent(),
            metrics.leading()};
}

double ceilToDevicePixels(double value, double devicePixelRatio)
{
    const double ratio = std::max(1.0, devicePixelRatio);
    return std::ceil(value * ratio) / ratio;
}

TerminalGridMetrics TerminalGridMetrics::of(const FontMeasures &m, double devicePixelRatio)
{
    return {m.advance, ceilToDevicePixels(m.advance, devicePixelRatio),
            std::ceil(m.ascent + m.descent + m.leading + extraLineHeight)};
}

TerminalGridMetrics TerminalGridMetrics::of(const QFont &font, double devicePixelRatio)
{
    return of(FontMeasures::of(font), devicePixelRatio);
}

} // namespace app
