/*
 * The key of the canvas's text caches (terminal_text_layout.h).
 */
#include "app/canvas/terminal_text_layout.h"

#include <functional>

namespace app {

std::size_t TextKeyHash::operator()(const TextKey &key) const
{
    std::size_t hash = std::hash<std::string>{}(key.bytes);
    hash = hash * 31 + (key.bold ? 1 : 0);
    if (key.tracking)
        hash = hash * 31 + std::hash<double>{}(*key.tracking + 0.0); // -0 hashes as +0
    return hash * 4 + (key.underline ? 2 : 0) + (key.strikeOut ? 1 : 0);
}

} // namespace app
