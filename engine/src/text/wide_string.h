/*
 * Whole-string conversions between bytes in a code page and 0-terminated 32-bit strings, for
 * callers that want a new string rather than a sink; they run the code-page conversions of
 * charset/codepage_convert.h into a strbuf.
 */
#pragma once

#include <cstddef>
#include <cstdint>

/* A new 0-terminated wide string; the _c form converts len bytes and reports the count. */
uint32_t *dup_mb_to_wc(int codepage, const char *s);
uint32_t *dup_mb_to_wc_c(int codepage, const char *s, size_t len, size_t *outlen);

/* A new NUL-terminated byte string; code points the page lacks become defchr. */
char *dup_wc_to_mb(int codepage, const uint32_t *ws, const char *defchr);
char *dup_wc_to_mb_c(int codepage, const uint32_t *ws, size_t len, const char *defchr,
                     size_t *outlen);
