/*
 * How readable drawn text is: the contrast of the ink in a part of a rendered image against the
 * ground it lies on, and where a widget's text is drawn. For tests that grab a window and check
 * that titles, labels and buttons can be read in either appearance.
 */
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <string>
#include <vector>

class QWidget;

namespace app_test {

// The luminance contrast of two colours, from 1 (the same) to 21 (black on white).
double contrastRatio(const QColor &a, const QColor &b);

// What the text in `area` of `image` reads like: the ground is the area's most common colour,
// the ink the pixel that stands out from it most.
struct InkOnGround {
    QColor ink;
    QColor ground;
    double contrast = 1;
};
InkOnGround inkOnGround(const QImage &image, const QRect &area);

// Where `widget` draws its text, in the coordinates of `window` (one of its ancestors): a
// group box's title, a button's or a check box's label, a label's contents.
QRect textArea(const QWidget *widget, const QWidget *window);

// The window drawn as it shows; areas are in its logical coordinates.
QImage rendered(QWidget *window);

// The text contrast every window keeps, in either appearance, for enabled and disabled text.
inline constexpr double readableContrast = 3;

// What a reader of `window` cannot make out, drawn as it is now: every shown title, button,
// check box and label whose text is below the readable contrast on its ground, and every group
// box whose title does not sit on the window's own colour. Empty when all reads well.
std::vector<std::string> unreadableText(QWidget *window);

// "Class "text"", for failure messages.
std::string named(const QWidget *widget);

} // namespace app_test
