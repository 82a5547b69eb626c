/*
 * The paint pass: what the screen should show compared with the display copy of what the
 * window last got, and a draw_text call (term_window.h) for every run of changed cells. The
 * update (update.h) runs it between draw_start and draw_end.
 */
#pragma once

#include <cstdint>

#include "charset/line_charset.h"
#include "terminal/term_cell.h"

struct Terminal;

void do_paint(Terminal *term);
/* Marks the display cells of the rectangle invalid (clamped to the screen), then paints now
 * (the caller has begun a paint pass) or schedules an update. */
void term_paint(Terminal *term, int left, int top, int right, int bottom, bool immediately);
/* A display copy of the current size, every cell invalid; free_shown_lines first. */
void term_remake_shown_lines(Terminal *term);
void free_shown_lines(Terminal *term);

/* A cell's character as the window gets it: tagged bytes through the line character-set
 * tables t; line-drawing bytes through the line table instead when raw_line_drawing. Inline,
 * since the paint and the bidi pass ask it for every cell they look at. */
inline uint32_t display_char(const line_charset_tables *t, uint64_t chr,
                             bool raw_line_drawing = false)
{
    const unsigned byte = unsigned(chr & 0xFF);
    switch (charset_tag(chr)) {
    case CHARSET_ASCII:
        return t->line[byte];
    case CHARSET_LINE_DRAWING:
        return raw_line_drawing ? t->line[byte] : t->line_drawing[byte];
    case CHARSET_SCO:
        return t->sco[byte];
    default:
        return uint32_t(chr);
    }
}
