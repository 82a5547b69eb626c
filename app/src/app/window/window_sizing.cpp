/*
 * Window sizes and positions (window_sizing.h). The remote side measures from the screen's
 * top-left corner, as Qt does, so its points and reports need no flipping.
 */
#include "app/window/window_sizing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace app::WindowSizing {

namespace {

// Rounded to the nearest whole number (halves away from zero) when that lies in [low, high].
std::optional<long long> roundedWithin(double value, long long low, long long high)
{
    const double rounded = std::round(value);
    if (!(rounded >= double(low) && rounded <= double(high)))
        return std::nullopt;
    return static_cast<long long>(rounded);
}

bool gridAllowed(GridSize grid)
{
    return grid.columns >= minimumColumns && grid.columns <= maximumColumns && grid.rows >= minimumRows &&
           grid.rows <= maximumRows;
}

} // namespace

QRectF contentRect(const QRectF &frame, const QMarginsF &decorations)
{
    return frame.marginsRemoved(decorations);
}

QSizeF frameSize(const QSizeF &content, const QMarginsF &decorations)
{
    return {content.width() + decorations.left() + decorations.right(),
            content.height() + decorations.top() + decorations.bottom()};
}

QSizeF loweredMinimum(QSizeF content)
{
    return {std::min(content.width(), windowMinimum.width()),
            std::min(content.height(), windowMinimum.height())};
}

QSizeF gridContentSize(GridSize grid, CellSize cell, const TerminalGridGeometry &geometry,
                       double footerHeight, std::optional<double> maximumWidth)
{
    const QSizeF canvas = geometry.contentSize(grid, cell);
    const double width = maximumWidth ? std::min(canvas.width(), *maximumWidth) : canvas.width();
    return {width, canvas.height() + footerHeight};
}

QSizeF openingContentSize(QSizeF content, const std::optional<QSizeF> &limit)
{
    return {content.width(), limit ? std::min(content.height(), limit->height()) : content.height()};
}

bool fitsWithin(QSizeF size, QSizeF limit)
{
    return size.width() <= limit.width() && size.height() <= limit.height();
}

std::optional<QSizeF> pixelContentSize(int width, int height, const PixelRequestRoom &room)
{
    const double inset = room.geometry.inset();
    const double targetWidth = width == -1  ? room.canvas.width()
                               : width == 0 ? std::floor(room.limit.width())
                                            : std::ceil(width / room.scale);
    if (targetWidth > room.limit.width())
        return std::nullopt;
    const double textWidth = targetWidth - 2 * inset - room.geometry.scrollbarWidth();
    if (!(textWidth > 0))
        return std::nullopt;

    const double footer = room.footerHeight(targetWidth);
    const double targetHeight = height == 0    ? std::floor(room.limit.height() - footer)
                                : height == -1 ? room.canvas.height()
                                               : std::ceil(height / room.scale);
    if (footer + targetHeight > room.limit.height())
        return std::nullopt;
    const double textHeight = targetHeight - 2 * inset;
    if (!(textHeight > 0))
        return std::nullopt;

    if (room.policy == kit::TerminalResizePolicy::scaleFont) {
        if (room.smallestCell.width * room.grid.columns > textWidth ||
            room.smallestCell.height * room.grid.rows > textHeight)
            return std::nullopt;
    } else if (!gridAllowed(TerminalGridGeometry::gridFitting({textWidth, textHeight}, room.cell))) {
        return std::nullopt;
    }
    return QSizeF(targetWidth, footer + targetHeight);
}

QPointF requestedOrigin(QPoint point, const QRectF &screen)
{
    return {screen.left() + point.x(), screen.top() + point.y()};
}

std::optional<std::pair<int, int>> positionReport(const QRectF &frame, const QRectF &screen)
{
    using Limits = std::numeric_limits<std::int16_t>;
    const auto x = roundedWithin(frame.left() - screen.left(), Limits::min(), Limits::max());
    const auto y = roundedWithin(frame.top() - screen.top(), Limits::min(), Limits::max());
    if (!x || !y)
        return std::nullopt;
    // The report carries the 16-bit patterns: -5 is 65531.
    return std::pair<int, int>(std::uint16_t(std::int16_t(*x)), std::uint16_t(std::int16_t(*y)));
}

std::optional<std::pair<int, int>> pixelSizeReport(QSizeF canvas, double scale)
{
    const long long most = std::numeric_limits<std::int32_t>::max();
    const auto width = roundedWithin(canvas.width() * scale, 1, most);
    const auto height = roundedWithin(canvas.height() * scale, 1, most);
    if (!width || !height)
        return std::nullopt;
    return std::pair<int, int>(int(*width), int(*height));
}

QSizeF draggingMinimum(QSizeF content, QSizeF canvas, QSizeF minimumCanvas)
{
    return content - canvas + minimumCanvas;
}

} // namespace app::WindowSizing
