/*
 * Lines of the terminal by row: the screen, the hidden main screen while it counts as
 * scrollback, and the compressed scrollback, all behind one row arithmetic (locate_row). Also
 * the line-level repairs every modification makes first: width, trust, split wide characters.
 */
#pragma once

#include "base/ring.h"
#include "terminal/scrollback_store.h"
#include "terminal/term_line.h"

#include <cstdint>

struct Terminal;

/* The line stores. */
struct term_line_stores {
    int rows, cols; /* rows is -1 until the first resize */
    int savelines;  /* scrollback capacity */
    ring *screen;           /* rows term_line, row 0 at the top */
    ring *alternate_screen; /* the screen not shown, main or alternate */
    scrollback_store *scrollback; /* compressed lines, oldest first, at most savelines */
    int tempsblines; /* newest scrollback lines that a shrinking screen pushed there */
    int alt_sblines; /* lines of the hidden screen up to its last non-empty one */
    bool showing_alternate;
    int view_offset; /* 0 at the bottom, negative into the scrollback */
    /* A line was handed out or the stores were rearranged since the last paint pass: every
     * change of a line's cells comes through one of the two. */
    bool lines_touched;
};

/* Line compressed as the newest scrollback line; the oldest one dropped; the newest one taken
 * back as a line of its own (not temporary). The scrollback must hold a line to drop or take.
 * Storing returns where the line's blank tail starts (blank_tail), for clear_line. */
int store_scrollback_line(Terminal *term, const term_line *line);
void drop_oldest_scrollback_line(Terminal *term);
term_line *take_newest_scrollback_line(Terminal *term);

/* Rows above the screen that a view can show: the scrollback, plus the hidden main screen's
 * rows while EraseToScrollback is on and the alternate screen is shown. */
int sblines(Terminal *term);

/* Where row y lives: screen and hidden-screen rows as term_line in a ring, scrollback rows as
 * compressed lines in the scrollback (ring null, compressed set). */
struct line_location {
    ring *store;
    int index;
    bool compressed;
};
line_location locate_row(Terminal *term, int y);

/*
 * Row y (negative into the scrollback), widened to the screen width if narrower but never
 * narrowed. A scrollback row is a temporary copy: hand every line back with unlineptr. A row no
 * store holds is an internal inconsistency and fatal; the report names the caller's line, which
 * __builtin_LINE() gives in both compilers we build with (clang 14's library lacks
 * std::source_location).
 */
term_line *lineptr(Terminal *term, int y, int caller_line = __builtin_LINE());
void unlineptr(term_line *line);
/* A screen row for modification; a negative row is fatal. */
term_line *scrlineptr(Terminal *term, int y, int caller_line = __builtin_LINE());

/* Exactly the screen width: called before a line is modified. */
void line_fit_width(Terminal *term, term_line *line);
/* A line written under other trust than the terminal's now is cleared and takes the new one. */
void line_sync_trust(Terminal *term, term_line *line);
/* Screen width, every cell the erase cell, normal size. blank_from, when the caller knows it
 * (store_scrollback_line on the unchanged line), is where the line's blank tail starts: a tail
 * that already holds the erase cell is not written again. */
void clear_line(Terminal *term, term_line *line, int blank_from = -1);

/* Before row y is modified at column boundary x (1..cols): at cols, the row no longer ends in
 * padding; a double-width character split by x becomes two spaces. */
void check_boundary(Terminal *term, int x, int y);
/* The same on a screen row already fetched. */
void check_line_boundary(Terminal *term, term_line *ldata, int x);
/* Whether check_line_boundary would change nothing, as it usually does, for a terminal cols
 * wide of the given trust: the row already fits them and x splits no double-width character.
 * The hot paths test this inline first. */
inline bool line_boundary_sound(const term_line *ldata, int x, int cols, bool trusted)
{
    return x > 0 && x < cols && ldata->cols == cols && ldata->trusted == trusted &&
           ldata->chars[x].chr != UCSWIDE;
}

/* Index of the last line of a screen store with a cell other than the erase cell; -1 if none. */
int find_last_nonempty_line(Terminal *term, ring *store);
