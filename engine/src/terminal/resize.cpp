/*
 * term_size (lifecycle.h): the screen grows from the lines a shrink pushed into the scrollback
 * (scrollback_store.h) or with blank lines at the bottom, and shrinks into the scrollback when
 * the cursor is on the last row. Lines are not reflowed; the hidden screen starts blank.
 */
#include "terminal/lifecycle.h"

#include "base/memory.h"
#include "base/ring.h"
#include "terminal/display_events.h"
#include "terminal/edit.h"
#include "terminal/paint.h"
#include "terminal/screen_lines.h"
#include "terminal/screen_state.h"
#include "terminal/scrollback_store.h"
#include "terminal/selection.h"
#include "terminal/term_line.h"
#include "terminal/terminal.h"

#include <algorithm>

namespace {

/* The cursor and the three saved or hidden cursors move down by dy rows. */
void shift_cursors(Terminal *term, int dy)
{
    for (term_pos *p : {&term->curs, &term->saved.curs, &term->alt.curs, &term->alt.saved.curs})
        p->y += dy;
}

void clamp_into(term_pos &p, int rows, int cols)
{
    p.y = std::clamp(p.y, 0, rows - 1);
    p.x = std::clamp(p.x, 0, cols - 1);
}

void grow_screen(Terminal *term, int newrows, int newcols)
{
    while (term->rows < newrows) {
        if (term->tempsblines > 0) {
            kx_assert(scrollback_count(term->scrollback) >= term->tempsblines);
            ring_insert(term->screen, 0, take_newest_scrollback_line(term));
            term->tempsblines--;
            shift_cursors(term, 1);
        } else {
            ring_insert(term->screen, term->rows, newline(newcols, blank_cell));
        }
        term->rows++;
    }
}

void shrink_screen(Terminal *term, int newrows)
{
    while (term->rows > newrows) {
        if (term->curs.y < term->rows - 1) {
            freeline(static_cast<term_line *>(ring_remove(term->screen, term->rows - 1)));
        } else {
            auto *line = static_cast<term_line *>(ring_remove(term->screen, 0));
            store_scrollback_line(term, line);
            freeline(line);
            term->tempsblines++;
            shift_cursors(term, -1);
        }
        term->rows--;
    }
}

void trim_scrollback(Terminal *term, int newsavelines)
{
    while (scrollback_count(term->scrollback) > newsavelines)
        drop_oldest_scrollback_line(term);
    term->tempsblines = std::min(term->tempsblines, scrollback_count(term->scrollback));
    kx_assert(scrollback_count(term->scrollback) <= newsavelines);
    kx_assert(scrollback_count(term->scrollback) >= term->tempsblines);
}

void remake_alternate_screen(Terminal *term, int newrows, int newcols)
{
    if (term->alternate_screen) {
        while (void *line = ring_remove(term->alternate_screen, 0))
            freeline(static_cast<term_line *>(line));
    } else {
        term->alternate_screen = newring();
    }
    for (int i = 0; i < newrows; i++)
        ring_insert(term->alternate_screen, i, newline(newcols, term->erase_cell));
    term->alt_sblines = 0;
}

void resize_tab_stops(Terminal *term, int newcols)
{
    const int old = term->tab_stops ? std::max(term->cols, 0) : 0;
    term->tab_stops = sresize(term->tab_stops, size_t(newcols), unsigned char);
    for (int i = old; i < newcols; i++)
        term->tab_stops[i] = i % TAB_STOP_EVERY == 0;
}

}  // namespace

void term_size(Terminal *term, int newrows, int newcols, int newsavelines)
{
    if (newrows == term->rows && newcols == term->cols && newsavelines == term->savelines)
        return;
    term->lines_touched = true;
    selection_clear(term);
    const bool was_alternate = term->showing_alternate;
    if (was_alternate)
        swap_screen(term, false, false, false);

    newrows = std::max(newrows, 1);
    newcols = std::max(newcols, 1);
    newsavelines = std::max(newsavelines, 0);
    term->region_top = term->alt.region_top = 0;
    term->region_bottom = term->alt.region_bottom = newrows - 1;

    free_shown_lines(term);
    if (term->rows == -1) {
        term->scrollback = scrollback_new();
        term->screen = newring();
        term->tempsblines = 0;
        term->rows = 0;
    }
    kx_assert(term->rows == ring_count(term->screen));
    grow_screen(term, newrows, newcols);
    shrink_screen(term, newrows);
    kx_assert(term->rows == newrows);
    kx_assert(ring_count(term->screen) == newrows);
    trim_scrollback(term, newsavelines);

    term->view_offset = 0;
    remake_alternate_screen(term, newrows, newcols);
    resize_tab_stops(term, newcols);
    for (term_pos *p : {&term->curs, &term->saved.curs, &term->alt.saved.curs})
        clamp_into(*p, newrows, newcols);
    term->alt.curs = term_pos{0, 0};
    term->wrap_due = term->alt.wrap_due = false;
    term->saved.wrap_due = term->alt.saved.wrap_due = false;

    term->cols = newcols;
    term->savelines = newsavelines;
    term_remake_shown_lines(term);
    if (was_alternate)
        swap_screen(term, true, false, false);
    term->scrollbar_due = true;
    term_schedule_update(term);
}
