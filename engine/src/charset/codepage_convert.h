/*
 * Conversion between bytes in a code page and 32-bit code points, written to any BinarySink:
 * the terminal's typed input, pastes, copies and titles go through these. A code page is a
 * charset identifier (charset.h) or one of the special values of line_charset.h.
 */
#pragma once

#include "base/marshal.h"

#include <cstdint>

/* Appends the code points of len bytes as 4-byte values in machine order. */
bool BinarySink_put_mb_to_wc(BinarySink *sink, int codepage, const char *bytes, int len);

/* Appends the bytes of n code points; each one the page cannot hold becomes defchr. */
bool BinarySink_put_wc_to_mb(BinarySink *sink, int codepage, const uint32_t *wchars, int n,
                             const char *defchr);

template <typename S> bool put_mb_to_wc(S *s, int codepage, const char *bytes, int len)
{
    return BinarySink_put_mb_to_wc(BinarySink_UPCAST(s), codepage, bytes, len);
}
template <typename S>
bool put_wc_to_mb(S *s, int codepage, const uint32_t *wchars, int n, const char *defchr)
{
    return BinarySink_put_wc_to_mb(BinarySink_UPCAST(s), codepage, wchars, n, defchr);
}
