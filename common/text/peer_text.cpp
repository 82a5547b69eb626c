/*
 * The peer-text filter (peer_text.h): one walk over the scalars, with ICU's categories.
 */
#include "text/peer_text.h"

#include "text/utf8_scalars.h"

#include <unicode/uchar.h>

namespace common {

bool isUnsafeDisplayScalar(char32_t c)
{
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_CONTROL_CHAR || type == U_FORMAT_CHAR;
}

bool containsUnsafeDisplayScalar(std::string_view utf8)
{
    bool found = false;
    forEachScalar(utf8, [&](std::int32_t c, std::size_t, std::size_t) {
        found = c >= 0 && isUnsafeDisplayScalar(static_cast<char32_t>(c));
        return !found;
    });
    return found;
}

std::string cleanPeerText(std::string_view utf8, const PeerTextForm &form)
{
    std::string out;
    std::size_t scalars = 0;
    forEachScalar(utf8, [&](std::int32_t c, std::size_t offset, std::size_t length) {
        const std::string_view bytes = utf8.substr(offset, length);
        std::string_view piece = bytes;
        if (c < 0)
            piece = form.illFormed;
        else if (form.lines && (c == '\t' || c == '\n'))
            piece = bytes;
        else if (form.lines && c == '\r')
            piece = {};
        else if (isUnsafeDisplayScalar(static_cast<char32_t>(c)))
            piece = form.unsafe;
        if (piece.empty())
            return true;
        if (scalars == form.maxScalars || out.size() + piece.size() > form.maxBytes) {
            out += form.cutMark;
            return false;
        }
        out += piece;
        scalars++;
        return true;
    });
    return out;
}

} // namespace common
