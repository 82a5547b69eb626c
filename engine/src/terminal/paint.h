/*
 * The paint pass: what the screen should show compared with the display copy of what the
 * window last got, and a draw_text call (term_window.h) for every run of changed cells. The
 * update (update.h) runs it between draw_start and draw_end.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "charset/line_charset.h"
#include "terminal/term_cell.h"

struct BidiContext;
struct Terminal;
struct bidi_cache_entry;
struct bidi_char;

/* What a paint pass reads besides the rows, the cursor and the window: a row that shows the
 * same line as at the last pass, away from the cursor, is skipped while these stay the same. */
struct term_paint_inputs {
    int rows, cols, view_offset;
    uint32_t reverse;
    int selection_state, selection_shape;
    int selection_bounds[4]; /* start row and column, end row and column */
    bool text_blinks, window_focused;
    int text_blink_phase;
    bool ansi_colour, xterm_256_colour, true_colour;
    const line_charset_tables *ucsdata;

    bool operator==(const term_paint_inputs &) const = default;
};

/* What the paint pass keeps between passes (paint.cpp, bidi_line.cpp). */
struct term_paint_cache {
    bidi_cache_entry *bidi_cache; /* one slot per row seen (bidi_line.h) */
    size_t bidi_cache_size;
    BidiContext *bidi_ctx;
    bidi_char *bidi_in, *bidi_out; /* scratch records for the algorithm */
    size_t bidi_in_size, bidi_out_size;
    term_cell *paint_cells; /* the row being painted, as it should look */
    const term_cell **paint_sources; /* each paint cell's source, for its combining chain */
    size_t paint_cells_size, paint_sources_size;
    uint32_t *paint_chars; /* the characters of one run */
    size_t paint_chars_size;
    term_paint_inputs painted_with; /* as at the last pass, valid while painted_rows */
    bool painted_rows;
    int painted_cursor_row;
};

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
