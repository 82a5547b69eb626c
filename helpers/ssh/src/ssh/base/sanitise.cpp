/*
 * Sanitising of peer text (see sanitise.h).
 */
#include "ssh/base/sanitise.h"

#include <algorithm>
#include <cstdint>

namespace ssh {
namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not one (overlongs and surrogates
// included).
size_t utf8Length(std::string_view s, size_t i, uint32_t &cp)
{
    auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t c = b(i);
    size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > s.size())
        return 0;
    cp = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; k++) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    static constexpr uint32_t min[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < min[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

} // namespace

std::string sanitisePeerText(std::string_view text, size_t max_bytes, bool multiline)
{
    std::string out;
    // Each piece is no longer than what it replaces: no growth past the text's own size.
    out.reserve(std::min(text.size(), max_bytes) + 3);
    size_t i = 0;
    while (i < text.size()) {
        uint32_t cp = 0;
        size_t n = utf8Length(text, i, cp);
        bool control = n == 0 || cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0);
        bool kept = multiline && (cp == '\n' || cp == '\t');
        std::string_view piece = kept || !control ? text.substr(i, n) : std::string_view("?");
        if (multiline && cp == '\r')
            piece = {};
        if (out.size() + piece.size() > max_bytes) {
            out += "...";
            break;
        }
        out += piece;
        i += n ? n : 1;
    }
    return out;
}

} // namespace ssh
