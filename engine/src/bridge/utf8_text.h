/*
 * UTF-8 for text the bridge hands to the application: cell contents, copied and clipboard
 * text and titles. Values that are not Unicode scalar values (surrogates, above U+10FFFF)
 * become U+FFFD, so what crosses the interface is always valid UTF-8.
 */
#pragma once

#include <cstddef>
#include <cstdint>

struct strbuf;

constexpr size_t UTF8_MAX_BYTES = 4;

/* Writes the encoding of ch (or of U+FFFD) to out; returns its length, 1 to 4. */
size_t utf8_encode_scalar(uint32_t ch, char out[UTF8_MAX_BYTES]);

/* Appends the encoding of n characters. */
void utf8_append_chars(strbuf *sb, const uint32_t *chars, size_t n);
