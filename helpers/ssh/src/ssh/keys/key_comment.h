/*
 * The rule every key-file and public-key writer applies to a comment: one line with no ASCII
 * control character (LF, CR, NUL, tab, DEL, ...), since each format ends a comment at a line end
 * and a control character would start a field of its own. Readers apply it too where the format
 * keeps the comment on one line.
 */
#pragma once

#include <string_view>

namespace ssh {

inline bool isOneLineComment(std::string_view text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

} // namespace ssh
