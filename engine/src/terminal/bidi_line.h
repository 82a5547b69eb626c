/*
 * Display order of a screen row: the paint pass hands each line to the bidirectional
 * algorithm and Arabic shaping (bidi/bidi.h) and gets back cells in display order. Results are
 * cached per screen row, so an unchanged line is not run through the algorithm again.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "terminal/term_line.h"

struct Terminal;
struct row_move;

/* One row's cache slot: the cells last transformed and what came out. */
struct bidi_cache_entry {
    term_line *input;  /* null: the slot is empty */
    term_line *output; /* null: the line was unchanged by the transformation */
    int *forward;      /* logical column -> display column */
    int *backward;     /* display column -> logical column */
    bool painted;      /* the paint pass drew the row from input, unchanged since */
};

/* The line's first cols cells in display order, or null when no transformation applies. The
 * result and its maps stay in term->bidi_cache[screen_row] until that row is transformed
 * again. */
term_line *term_bidi_line(Terminal *term, term_line *line, int screen_row);

/* The slots of rows top..bot moved as a scroll of lines moves the rows; the incoming rows'
 * slots are not painted from. */
void bidi_cache_move_rows(Terminal *term, const row_move &move);
/* Every slot emptied (the settings that decide the transformation changed). */
void bidi_cache_clear(Terminal *term);
/* The slots and the scratch records freed. */
void bidi_cache_free(Terminal *term);
