/*
 * The key of the canvas's text caches and the font it asks for (terminal_text_layout.h).
 */
#include "app/canvas/terminal_text_layout.h"

#include <functional>

namespace app {

QFont keyedFont(const QFont &face, const TextKey &key)
{
    QFont font = face;
    if (key.tracking) {
        font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
        font.setLetterSpacing(QFont::AbsoluteSpacing, *key.tracking);
    }
    font.setUnderline(key.underline);
    font.setStrikeOut(key.strikeOut);
    return font;
}

std::size_t TextKeyHash::operator()(const TextKey &key) const
{
    std::size_t hash = std::hash<std::string>{}(key.bytes);
    hash = hash * 31 + (key.bold ? 1 : 0);
    if (key.tracking)
        hash = hash * 31 + std::hash<double>{}(*key.tracking + 0.0); // -0 hashes as +0
    return hash * 4 + (key.underline ? 2 : 0) + (key.strikeOut ? 1 : 0);
}

} // namespace app
