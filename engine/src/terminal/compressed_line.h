/*
 * Scrollback lines in a compact byte form that lives only in memory: the column count and line
 * attributes as varints, then four run-length streams (characters, attributes, truecolour,
 * combining characters). The screen model (terminal/screen_lines.h) compresses each line that
 * leaves the screen and decompresses the few that are looked at; the round trip is exact. The
 * scrollback keeps the encoded bytes alone (scrollback_store.h); a compressed_line holds them
 * with their length, for a line kept on its own.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/ptrlen.h"

struct term_line;

/* One allocation: this header, then `len` encoded bytes. */
struct compressed_line {
    uint32_t len;
};

inline const unsigned char *compressed_line_data(const compressed_line *cline)
{
    return reinterpret_cast<const unsigned char *>(cline + 1);
}

/* The encoded bytes of line (what follows the header), in a buffer the next call reuses; and,
 * when blank_from is given, where the line's blank tail starts (blank_tail in term_line.h),
 * which the encoder finds anyway. */
ptrlen compressline_encode(const term_line *line, int *blank_from = nullptr);

/* Neither function frees its argument. The decompressed line is temporary; freeline frees it. */
compressed_line *compressline_no_free(const term_line *line);
term_line *decompressline_no_free(const compressed_line *cline);
/* The same from the encoded bytes alone. */
term_line *decompressline_encoded(ptrlen encoded);
