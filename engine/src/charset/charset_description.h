/*
 * The description of one character set inside the library: a reader that turns one byte into
 * code points and a writer that turns one code point into bytes, both emitting through a callback.
 * The converters (charset_convert.cpp) drive them; sbcs.cpp and utf8_codec.cpp implement them.
 */
#pragma once

#include "charset/charset.h"

/* Emitted by a reader or writer for input that is invalid at that point. */
constexpr uint32_t CHARSET_ERROR = 0xFFFF;

using charset_emit_fn = void (*)(void *ctx, uint32_t output);

struct charset_spec {
    int charset;
    void (*read)(const charset_spec *spec, uint8_t byte, charset_state *state,
                 charset_emit_fn emit, void *ctx);
    void (*write)(const charset_spec *spec, uint32_t cp, charset_state *state,
                  charset_emit_fn emit, void *ctx);
    const void *data;
};

void read_sbcs(const charset_spec *spec, uint8_t byte, charset_state *state,
               charset_emit_fn emit, void *ctx);
void write_sbcs(const charset_spec *spec, uint32_t cp, charset_state *state,
                charset_emit_fn emit, void *ctx);
void read_utf8(const charset_spec *spec, uint8_t byte, charset_state *state,
               charset_emit_fn emit, void *ctx);
void write_utf8(const charset_spec *spec, uint32_t cp, charset_state *state,
                charset_emit_fn emit, void *ctx);

/* The description of an identifier 1..CS_UTF8; any other is a caller's bug. */
const charset_spec *charset_find_spec(int charset);
