/*
 * The light-pixel probe (light_pixels.h).
 */
#include "app/verification/core/light_pixels.h"

#include "app/canvas/terminal_canvas.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>

namespace app::verification {

namespace {

constexpr double lightComponent = 0.7;
constexpr int mostPixelsOfNoText = 20; // a stray light speck is no text

struct PixelBounds {
    int left = 0;
    int right = 0; // not included
    int top = 0;
    int bottom = 0; // not included
};

// One bound: the scaled coordinate truncated, clipped to 0 and `limit`; none when not finite.
std::optional<int> clippedBound(double scaled, int limit)
{
    if (!std::isfinite(scaled))
        return std::nullopt;
    return static_cast<int>(std::clamp(std::trunc(scaled), 0.0, double(limit)));
}

std::optional<PixelBounds> boundsOf(const QImage &image, const QRectF &rect, double windowWidth)
{
    const double scale = image.width() / windowWidth;
    if (windowWidth == 0 || !std::isfinite(scale))
        return std::nullopt;
    const auto left = clippedBound(scale * rect.left(), image.width());
    const auto right = clippedBound(scale * rect.right(), image.width());
    const auto top = clippedBound(scale * rect.top(), image.height());
    const auto bottom = clippedBound(scale * rect.bottom(), image.height());
    if (!left || !right || !top || !bottom || *left >= *right || *top >= *bottom)
        return std::nullopt;
    return PixelBounds{*left, *right, *top, *bottom};
}

} // namespace

bool isLightColour(double red, double green, double blue)
{
    return red > lightComponent && green > lightComponent && blue > lightComponent;
}

int lightPixelsIn(const QImage &image, const QRectF &rect, double windowWidth)
{
    const std::optional<PixelBounds> bounds = boundsOf(image, rect, windowWidth);
    if (!bounds)
        return 0;
    int count = 0;
    for (int row = bounds->top; row < bounds->bottom; ++row)
        for (int column = bounds->left; column < bounds->right; ++column) {
            const QColor colour = image.pixelColor(column, row).toRgb();
            if (colour.isValid() && isLightColour(colour.redF(), colour.greenF(), colour.blueF()))
                ++count;
        }
    return count;
}

bool screenshotHasLightPixels(const std::string &path, const QRectF &rect, const QWidget &window)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QImage image = QImage::fromData(file.readAll(), "PNG");
    if (image.isNull())
        return false;
    return lightPixelsIn(image, rect, window.width()) > mostPixelsOfNoText;
}

QRectF canvasRowInWindow(const TerminalCanvas &canvas, const QWidget &window, int row, int columns)
{
    const double inset = canvas.geometry().inset();
    const CellSize cell = canvas.cellSize();
    const QPointF origin(inset, inset + row * cell.height);
    return {canvas.mapTo(&window, origin), QSizeF(columns * cell.width, cell.height)};
}

} // namespace app::verification
