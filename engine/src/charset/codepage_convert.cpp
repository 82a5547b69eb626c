/*
 * The code-page conversions onto a BinarySink. The locale page uses the C library's multibyte
 * conversions, the straight-to-font page maps byte b to 0xD800 + b, and every charset goes
 * through the character-set library (charset.h) in bounded pieces.
 */
#include "charset/codepage_convert.h"

#include "base/memory.h"
#include "charset/charset.h"
#include "charset/line_charset.h"

#include <climits>
#include <cstring>
#include <cwchar>

namespace {

constexpr int DECODE_PIECE = 1024;  /* code points per piece */
constexpr int ENCODE_PIECE = 2048;  /* bytes per piece */

void put_code_point(BinarySink *sink, uint32_t cp)
{
    BinarySink_put_data(sink, &cp, sizeof(cp));
}

/* Stops at the first invalid or incomplete sequence; the rest of the bytes give nothing. */
void locale_mb_to_wc(BinarySink *sink, const char *bytes, int len)
{
    mbstate_t state{};
    while (len > 0) {
        wchar_t wc;
        size_t used = mbrtowc(&wc, bytes, len, &state);
        if (used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2))
            return;
        if (used == 0)  /* a NUL byte */
            used = 1;
        put_code_point(sink, static_cast<uint32_t>(wc));
        bytes += used;
        len -= static_cast<int>(used);
    }
}

void locale_wc_to_mb(BinarySink *sink, const uint32_t *wchars, int n, const char *defchr)
{
    mbstate_t state{};
    char out[MB_LEN_MAX];
    for (int i = 0; i < n; i++) {
        size_t written = wchars[i] <= WCHAR_MAX
                             ? wcrtomb(out, static_cast<wchar_t>(wchars[i]), &state)
                             : static_cast<size_t>(-1);
        if (written == static_cast<size_t>(-1)) {
            state = mbstate_t{};
            BinarySink_put_data(sink, defchr, std::strlen(defchr));
        } else {
            BinarySink_put_data(sink, out, written);
        }
    }
}

} // namespace

bool BinarySink_put_mb_to_wc(BinarySink *sink, int codepage, const char *bytes, int len)
{
    if (codepage == CP_LOCALE) {
        locale_mb_to_wc(sink, bytes, len);
    } else if (codepage == CP_FONT) {
        for (int i = 0; i < len; i++)
            put_code_point(sink, CP_FONT_BASE + static_cast<uint8_t>(bytes[i]));
    } else {
        /* The state carries a character split between pieces; one left at the end is dropped. */
        charset_state state = CHARSET_INIT_STATE;
        uint32_t piece[DECODE_PIECE];
        while (len > 0) {
            int got = charset_to_unicode(&bytes, &len, piece, DECODE_PIECE, codepage, &state,
                                         nullptr, 0);
            BinarySink_put_data(sink, piece, got * sizeof(uint32_t));
        }
    }
    return true;
}

bool BinarySink_put_wc_to_mb(BinarySink *sink, int codepage, const uint32_t *wchars, int n,
                             const char *defchr)
{
    size_t deflen = std::strlen(defchr);
    if (codepage == CP_LOCALE) {
        locale_wc_to_mb(sink, wchars, n, defchr);
    } else if (codepage == CP_FONT) {
        for (int i = 0; i < n; i++) {
            if (wchars[i] >= CP_FONT_BASE && wchars[i] <= CP_FONT_BASE + 0xFF)
                BinarySink_put_byte(sink, static_cast<uint8_t>(wchars[i] - CP_FONT_BASE));
            else
                BinarySink_put_data(sink, defchr, deflen);
        }
    } else {
        /* A replacement as long as a piece could never be written. */
        kx_assert(deflen < ENCODE_PIECE - 6);
        char piece[ENCODE_PIECE];
        while (n > 0) {
            int got = charset_from_unicode(&wchars, &n, piece, ENCODE_PIECE, codepage, nullptr,
                                           defchr, static_cast<int>(deflen));
            BinarySink_put_data(sink, piece, got);
        }
    }
    return true;
}
