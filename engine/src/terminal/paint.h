/*
 * The paint pass: what the screen should show compared with the display copy of what the
 * window last got, and a draw_text call (term_window.h) for every run of changed cells. The
 * update (update.h) runs it between draw_start and draw_end.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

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

/* All a pass reads besides the lines and the window: while it stays the same and no line was
 * touched, the pass would draw nothing. */
struct term_pass_inputs {
    term_paint_inputs rows;
    int cursor_y, cursor_x;
    uint32_t cursor_attrs;

    bool operator==(const term_pass_inputs &) const = default;
};

/* Display rows top..bot moved by lines as a scroll moves them: up when lines is positive. The
 * rows that move out are gone; as many come in at the other end. */
struct row_move {
    int top, bot, lines;

    int height() const { return bot - top + 1; }
    int incoming() const { return std::min(std::abs(lines), height()); }
    int first_incoming() const { return lines > 0 ? bot - incoming() + 1 : top; }
    /* Where row r is after the move; -1 when it moved out. */
    int moved(int r) const
    {
        if (r < top || r > bot)
            return r;
        const int to = r - lines;
        return to < top || to > bot ? -1 : to;
    }
    /* The rows' slots, rows[0] being row top, rotated so each survivor sits at its new row and
     * the slots of the rows that moved out become the incoming rows. */
    template <typename T>
    void rotate(T *rows) const
    {
        const int n = incoming();
        std::rotate(rows, rows + (lines > 0 ? n : height() - n), rows + height());
    }
};

/* Moves made at the next paint pass, so the window's grid changes only while it paints and a
 * scroll costs the feed next to nothing. */
constexpr int MAX_PENDING_ROW_MOVES = 8;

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
    term_pass_inputs painted_with; /* as at the last pass, valid while painted_rows */
    bool painted_rows;
    int painted_cursor_row;
    row_move pending_moves[MAX_PENDING_ROW_MOVES];
    int pending_move_count;
};

void do_paint(Terminal *term);
/* Marks the display cells of the rectangle invalid (clamped to the screen), then paints now
 * (the caller has begun a paint pass) or schedules an update. */
void term_paint(Terminal *term, int left, int top, int right, int bottom, bool immediately);
/* After a scroll of screen rows top..bot by lines: when the view shows those rows and the
 * window can move rows, the next paint pass moves the window's rows and the display copy with
 * them (its incoming rows marked for redrawing), so moved rows compare as unchanged; otherwise
 * nothing changes. */
void term_move_shown_rows(Terminal *term, int top, int bot, int lines);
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
