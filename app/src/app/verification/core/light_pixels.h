/*
 * The light-pixel probe of a window capture: whether the part of a saved picture that shows a
 * rectangle of the window holds visible light drawing (text in a light colour, say). Snapshot
 * suites of several families run it on their own captures, which are the window's own image
 * (no frame, no title bar), so window coordinates map onto the image by the ratio of the widths,
 * with y running down in both.
 */
#pragma once

#include <QRectF>

#include <string>

class QImage;
class QWidget;

namespace app {

class TerminalCanvas;

namespace verification {

// Each of red, green and blue (0 to 1) above 0.7.
bool isLightColour(double red, double green, double blue);

// The light pixels of `image` inside `rect`, given in the coordinates of a window `windowWidth`
// wide whose picture the image is: the scale is the image's width over the window's, each
// bound is truncated and clipped to the image. 0 for an empty area, a width of zero or any
// bound that is not a finite number.
int lightPixelsIn(const QImage &image, const QRectF &rect, double windowWidth);

// Whether the PNG at `path`, a capture of `window`, holds more than 20 light pixels inside
// `rect` (window coordinates, y down). False when the file cannot be read or decoded.
bool screenshotHasLightPixels(const std::string &path, const QRectF &rect, const QWidget &window);

// The first `columns` cells of a text row of the canvas, inside its border and padding, in the
// coordinates of `window`, which holds the canvas: the probe's usual rectangle.
QRectF canvasRowInWindow(const TerminalCanvas &canvas, const QWidget &window, int row, int columns);

} // namespace verification
} // namespace app
