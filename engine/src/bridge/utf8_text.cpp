/*
 * UTF-8 encoding of the characters the bridge hands out (bridge/utf8_text.h), used by the cell
 * writer, the clipboard slot, the copy calls and the title slot.
 */
#include "bridge/utf8_text.h"

#include "base/strbuf.h"

#include <cstring>

size_t utf8_encode_scalar(uint32_t ch, char out[UTF8_MAX_BYTES])
{
    if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
        ch = 0xFFFD;
    if (ch < 0x80) {
        out[0] = char(ch);
        return 1;
    }
    if (ch < 0x800) {
        out[0] = char(0xC0 | (ch >> 6));
        out[1] = char(0x80 | (ch & 0x3F));
        return 2;
    }
    if (ch < 0x10000) {
        out[0] = char(0xE0 | (ch >> 12));
        out[1] = char(0x80 | ((ch >> 6) & 0x3F));
        out[2] = char(0x80 | (ch & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (ch >> 18));
    out[1] = char(0x80 | ((ch >> 12) & 0x3F));
    out[2] = char(0x80 | ((ch >> 6) & 0x3F));
    out[3] = char(0x80 | (ch & 0x3F));
    return 4;
}

void utf8_append_chars(strbuf *sb, const uint32_t *chars, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        char enc[UTF8_MAX_BYTES];
        size_t len = utf8_encode_scalar(chars[i], enc);
        memcpy(strbuf_append(sb, len), enc, len);
    }
}
