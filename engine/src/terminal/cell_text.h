/*
 * The Unicode character a stored cell stands for: tagged bytes looked up in the terminal's line
 * character-set tables (charset/line_charset.h). Copying (copy.h) and word classes
 * (word_class.h) read cells through this.
 */
#pragma once

#include <cstdint>

struct Terminal;
struct term_line;

/* A code point as it is; a tagged byte through its table. Line-drawing bytes go through the
 * line table instead when raw_line_drawing is set (RawCNP). */
uint32_t cell_char_to_unicode(const Terminal *term, uint64_t chr, bool raw_line_drawing);

/* Columns of a line that hold text: cols, less the trust sigil on a trusted line and the
 * padding cell of a wrapped wide character; never below 0. */
int line_usable_cols(const Terminal *term, const term_line *line);
