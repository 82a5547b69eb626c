/*
 * Erasing ranges of the screen and inserting or deleting cells within the cursor row. Cells
 * become the erase cell (screen_state.h); erasing whole lines from the top with
 * EraseToScrollback on scrolls them into the scrollback (scroll.cpp) instead.
 */
#include "terminal/edit.h"

#include <algorithm>

#include "base/memory.h"
#include "terminal/display_events.h"
#include "terminal/screen_lines.h"
#include "terminal/selection.h"
#include "terminal/term_line.h"
#include "terminal/terminal.h"

namespace {

/* One cell past the cursor, as a range end: column cols when the cursor is in the last one. */
term_pos after_cursor(Terminal *term)
{
    term_pos p = term->curs;
    incpos(p, term->cols);
    return p;
}

/* Every cell in [start, end) becomes the erase cell, a row's part at a time; passing a row's
 * end resets its wrap flags (a line-only erase) or all its line attributes (a screen erase). */
void erase_cells(Terminal *term, term_pos start, term_pos end, bool line_attrs_too)
{
    for (term_pos p = start; poslt(p, end); p = term_pos{p.y + 1, 0}) {
        term_line *ldata = scrlineptr(term, p.y);
        line_sync_trust(term, ldata);
        line_fit_width(term, ldata);
        // Column cols stands for the row's end: inside the range unless the range ends here.
        const int stop = p.y == end.y ? end.x : term->cols + 1;
        fill_cells(ldata, std::min(p.x, term->cols), std::min(stop, term->cols), term->erase_cell);
        if (stop <= term->cols)
            continue;
        if (line_attrs_too)
            ldata->line_attrs = LINE_NORMAL;
        else
            ldata->line_attrs &= ~(LINE_WRAPPED | LINE_WRAPPED_PADDED);
    }
}

}  // namespace

void erase_lots(Terminal *term, bool within_line, bool from_start, bool through_end)
{
    term_pos start = within_line ? term_pos{term->curs.y, 0} : term_pos{0, 0};
    term_pos end = within_line ? term_pos{term->curs.y + 1, 0} : term_pos{term->rows, 0};
    if (!from_start) {
        start = term->curs;
        // After a character in the last column the cursor cell is already behind us.
        if (term->wrap_due)
            incpos(start, term->cols);
    }
    // Through the cursor cell: a pending wrap leaves nothing to erase unless from the start.
    if (!through_end)
        end = after_cursor(term);

    if (!through_end)
        check_boundary(term, end.x, end.y);
    else if (!from_start)
        check_boundary(term, start.x, start.y);
    check_selection(term, start, end);

    if (poseq(start, term_pos{0, 0}) && poseq(end, term_pos{term->rows, 0}))
        term_invalidate(term);

    const bool whole_lines_from_top = start.y == 0 && start.x == 0 && end.x == 0 && !within_line;

    if (whole_lines_from_top && term->erase_to_scrollback) {
        // Keep the text: scroll it away, the whole screen only up to its last non-empty line.
        const int n = end.y == term->rows
                          ? find_last_nonempty_line(term, term->screen) + 1
                          : end.y;
        if (n > 0)
            scroll(term, 0, n - 1, n, true);
    } else {
        erase_cells(term, start, end, !within_line);
    }

    if (whole_lines_from_top && !term->showing_alternate)
        term->tempsblines = 0;
    seen_disp_event(term);
}

void insch(Terminal *term, int n)
{
    const bool inserting = n > 0;
    const int cx = term->curs.x, cy = term->curs.y;
    const int room = term->cols - cx;
    n = n < -room || n > room ? room : n < 0 ? -n : n;
    const int m = room - n; /* cells that move */

    // A selection on the rest of the row moves with its cells if it stays whole, else it goes.
    const term_pos eol = {cy, term->cols};
    if (poslt(term->curs, term->selend) && poslt(term->selstart, eol)) {
        const term_pos lo = {cy, inserting ? cx : cx + n};
        const term_pos hi = {cy, inserting ? term->cols - n : term->cols};
        if (posle(lo, term->selstart) && posle(term->selend, hi)) {
            const int shift = inserting ? n : -n;
            term->selstart.x += shift;
            term->selend.x += shift;
            kx_assert(posle(term->curs, term->selstart) && posle(term->selend, eol));
        } else {
            selection_clear(term);
        }
    }

    check_boundary(term, cx, cy);
    if (!inserting)
        check_boundary(term, cx + n, cy);
    term_line *ldata = scrlineptr(term, cy);
    line_sync_trust(term, ldata);
    line_fit_width(term, ldata);

    if (inserting) {
        for (int j = m; j-- > 0;)
            move_termchar(ldata, cx + n + j, cx + j);
        fill_cells(ldata, cx, cx + n, term->erase_cell);
    } else {
        for (int j = 0; j < m; j++)
            move_termchar(ldata, cx + j, cx + n + j);
        fill_cells(ldata, cx + m, cx + m + n, term->erase_cell);
    }
}
