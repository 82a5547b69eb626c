/*
 * Text that shrinks to fit before it is cut: whole pixel sizes from its own size down to 0.85 of
 * it, laid out in a given number of lines of a given width. The title bar and the status line
 * share the rule.
 */
#pragma once

#include <QFont>
#include <QString>

#include <optional>

namespace app {

// 0.85 of the size, to the nearest whole pixel.
int smallestShrunkSize(int pixelSize);
// Whether `text` wrapped at `width` takes at most `lines` lines, none wider than `width` (a word
// longer than a line does not fit); a line feed or line separator also breaks a line.
bool fitsInLines(const QString &text, const QFont &font, int width, int lines);
// The largest pixel size from `font`'s own down to its smallest shrunk size at which `text` fits
// in `lines` lines of `width`, or none when it does not fit even at the smallest.
std::optional<int> largestSizeWithin(const QFont &font, const QString &text, int width, int lines);

} // namespace app
