/*
 * Fetching rows from the three line stores (base/ring.h, scrollback_store.h) and the repairs
 * made to a line before it is modified. Scrollback rows come back decompressed
 * (compressed_line.h) as temporary lines; screen rows are the stored lines themselves.
 */
#include "terminal/screen_lines.h"

#include "base/memory.h"
#include "base/ring.h"
#include "terminal/compressed_line.h"
#include "terminal/scrollback_store.h"
#include "terminal/term_line.h"
#include "terminal/terminal.h"

#include <algorithm>

namespace {

/* Rows of the hidden main screen that show above the alternate screen as if scrollback. */
int hidden_screen_rows(Terminal *term)
{
    return term->erase_to_scrollback && term->showing_alternate && term->alternate_screen
               ? term->alt_sblines
               : 0;
}

int count_or_zero(const ring *store) { return store ? ring_count(store) : 0; }

[[noreturn]] void missing_line(Terminal *term, int y, line_location loc, int caller_line)
{
    modalfatalbox("%s==NULL in terminal\nlineno=%d y=%d w=%d h=%d\n"
                  "count(scrollback=%p)=%d\ncount(screen=%p)=%d\ncount(alt=%p)=%d alt_sblines=%d\n"
                  "whichtree=%p treeindex=%d\ncommitid=%s\n\n"
                  "This is a fault in the terminal emulator. Please pass the lines above on to "
                  "its maintainers.\n",
                  loc.compressed ? "cline" : "line", caller_line, y, term->cols, term->rows,
                  static_cast<void *>(term->scrollback), scrollback_count(term->scrollback),
                  static_cast<void *>(term->screen), count_or_zero(term->screen),
                  static_cast<void *>(term->alternate_screen),
                  count_or_zero(term->alternate_screen), term->alt_sblines,
                  loc.compressed ? static_cast<void *>(term->scrollback) : loc.store, loc.index,
                  "unavailable");
}

}  // namespace

int store_scrollback_line(Terminal *term, const term_line *line)
{
    int blank_from;
    scrollback_push(term->scrollback, compressline_encode(line, &blank_from));
    return blank_from;
}

void drop_oldest_scrollback_line(Terminal *term) { scrollback_drop_oldest(term->scrollback); }

term_line *take_newest_scrollback_line(Terminal *term)
{
    const int newest = scrollback_count(term->scrollback) - 1;
    term_line *line = decompressline_encoded(scrollback_line(term->scrollback, newest));
    scrollback_drop_newest(term->scrollback);
    line->temporary = false;
    return line;
}

int sblines(Terminal *term)
{
    return scrollback_count(term->scrollback) + hidden_screen_rows(term);
}

/*
 * The one place that turns a row into a store and an index:
 *
 *   row y                         store              index
 *   ---------------------------   ----------------   ------------------------------------
 *   below -hidden                 scrollback         count(scrollback) + hidden + y
 *   -hidden .. -1                 alternate_screen   hidden + y    (the hidden main screen)
 *   0 .. rows-1                   screen             y
 *
 * where hidden is alt_sblines while the hidden main screen counts as scrollback, else 0.
 */
line_location locate_row(Terminal *term, int y)
{
    if (y >= 0)
        return {term->screen, y, false};
    const int hidden = hidden_screen_rows(term);
    if (y >= -hidden)
        return {term->alternate_screen, hidden + y, false};
    return {nullptr, scrollback_count(term->scrollback) + hidden + y, true};
}

term_line *lineptr(Terminal *term, int y, int caller_line)
{
    term->lines_touched = true;
    const line_location loc = locate_row(term, y);
    term_line *line;
    if (loc.compressed) {
        const ptrlen encoded = scrollback_line(term->scrollback, loc.index);
        if (!encoded.ptr)
            missing_line(term, y, loc, caller_line);
        line = decompressline_encoded(encoded);
    } else {
        line = loc.store ? static_cast<term_line *>(ring_index(loc.store, loc.index)) : nullptr;
        if (!line)
            missing_line(term, y, loc, caller_line);
    }
    // Widen only: a narrower screen keeps the cells for when it grows back.
    if (line->cols < term->cols)
        resizeline(line, term->cols);
    return line;
}

void unlineptr(term_line *line)
{
    if (line->temporary)
        freeline(line);
}

term_line *scrlineptr(Terminal *term, int y, int caller_line)
{
    if (y < 0)
        modalfatalbox("screen line %d < 0 in terminal:%d", y, caller_line);
    term->lines_touched = true;
    // The usual case, a screen row that needs no widening, without the row arithmetic.
    auto *line = static_cast<term_line *>(ring_index(term->screen, y));
    if (line && line->cols >= term->cols)
        return line;
    return lineptr(term, y, caller_line);
}

void line_fit_width(Terminal *term, term_line *line)
{
    if (line->cols != term->cols)
        resizeline(line, term->cols);
}

void line_sync_trust(Terminal *term, term_line *line)
{
    if (line->trusted != term->trusted) {
        clear_line(term, line);
        line->trusted = term->trusted;
    }
}

void clear_line(Terminal *term, term_line *line, int blank_from)
{
    // The tail is the erase cell already only at this width, and when it is that cell.
    const int cols = line->cols;
    const bool tail_blank = blank_from >= 0 && cols == term->cols && blank_from < cols &&
                            same_plain_cell(line->chars[cols - 1], term->erase_cell);
    resizeline(line, term->cols);
    fill_line(line, tail_blank ? blank_from : line->cols, term->erase_cell);
    line->line_attrs = LINE_NORMAL;
    line->may_need_bidi = char_may_need_bidi(term->erase_cell.chr);
}

void check_boundary(Terminal *term, int x, int y)
{
    if (x <= 0 || x > term->cols)
        return;
    check_line_boundary(term, scrlineptr(term, y), x);
}

void check_line_boundary(Terminal *term, term_line *ldata, int x)
{
    if (x <= 0 || x > term->cols)
        return;
    if (line_boundary_sound(ldata, x, term->cols, term->trusted))
        return;
    line_sync_trust(term, ldata);
    line_fit_width(term, ldata);
    if (x == term->cols) {
        ldata->line_attrs &= ~LINE_WRAPPED_PADDED;
    } else if (ldata->chars[x].chr == UCSWIDE) {
        clear_cc(ldata, x - 1);
        clear_cc(ldata, x);
        ldata->chars[x - 1].chr = CHARSET_ASCII | ' ';
        ldata->chars[x] = ldata->chars[x - 1];
    }
}

int find_last_nonempty_line(Terminal *term, ring *store)
{
    for (int i = ring_count(store) - 1; i >= 0; i--) {
        const term_line *line = static_cast<term_line *>(ring_index(store, i));
        for (int j = 0; j < line->cols; j++)
            if (!term_cells_equal(&line->chars[j], &term->erase_cell,
                                  ~uint64_t(ATTR_PAINT_COMBINING)))
                return i;
    }
    return -1;
}
