/*
 * The engine's own UTF-8 decoder and encoder. The decoder reads from a BinarySource and reports
 * each malformation as one of eight outcomes; the terminal's byte parser and the text handed to
 * the application (titles, copied text, cell contents) go through here.
 */
#pragma once

#include <cstdint>

#include "base/marshal.h"

enum decode_utf8_failure {
    DUTF8_SUCCESS,
    DUTF8_SPURIOUS_CONTINUATION,
    DUTF8_ILLEGAL_BYTE,
    DUTF8_E_OUT_OF_DATA,
    DUTF8_TRUNCATED_SEQUENCE,
    DUTF8_OVERLONG_ENCODING,
    DUTF8_ENCODED_SURROGATE,
    DUTF8_CODE_POINT_TOO_BIG,
    DUTF8_N_FAILURE_CODES
};

/* Message texts, indexed by decode_utf8_failure. */
extern const char *const decode_utf8_error_strings[DUTF8_N_FAILURE_CODES];

/*
 * The next code point, or U+FFFD with the failure in *failure (which may be null). A byte that
 * interrupts a sequence is left to be read next. An exhausted source gives 0 and success: the
 * source's own error state tells the caller.
 */
uint32_t decode_utf8(BinarySource *src, decode_utf8_failure *failure);

/* The 1- to 4-byte encoding of ch; surrogates are written as they are, ch must be <= 0x10FFFF. */
void BinarySink_put_utf8_char(BinarySink *sink, uint32_t ch);

/* A new NUL-terminated UTF-8 string for a 0-terminated wide string; surrogates become U+FFFD. */
char *encode_wide_string_as_utf8(const uint32_t *ws);
