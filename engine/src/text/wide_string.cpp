/*
 * The dup_ conversions: code points go into a strbuf as 4-byte values, and three zero bytes
 * plus the strbuf's own NUL make the closing 4-byte 0 of the wide string.
 */
#include "text/wide_string.h"

#include <climits>
#include <cstring>

#include "base/memory.h"
#include "base/strbuf.h"
#include "charset/codepage_convert.h"

namespace {

size_t wide_length(const uint32_t *ws)
{
    size_t n = 0;
    while (ws[n])
        n++;
    return n;
}

}  // namespace

uint32_t *dup_mb_to_wc_c(int codepage, const char *s, size_t len, size_t *outlen)
{
    kx_assert(len <= INT_MAX);
    strbuf *sb = strbuf_new();
    put_mb_to_wc(sb, codepage, s, int(len));
    if (outlen)
        *outlen = sb->len / sizeof(uint32_t);
    put_padding(sb, sizeof(uint32_t) - 1, 0);
    return reinterpret_cast<uint32_t *>(strbuf_to_str(sb));
}

uint32_t *dup_mb_to_wc(int codepage, const char *s)
{
    return dup_mb_to_wc_c(codepage, s, strlen(s), nullptr);
}

char *dup_wc_to_mb_c(int codepage, const uint32_t *ws, size_t len, const char *defchr,
                     size_t *outlen)
{
    kx_assert(len <= INT_MAX);
    strbuf *sb = strbuf_new();
    put_wc_to_mb(sb, codepage, ws, int(len), defchr);
    if (outlen)
        *outlen = sb->len;
    return strbuf_to_str(sb);
}

char *dup_wc_to_mb(int codepage, const uint32_t *ws, const char *defchr)
{
    return dup_wc_to_mb_c(codepage, ws, wide_length(ws), defchr, nullptr);
}
