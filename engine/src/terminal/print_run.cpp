/*
 * The ground-state run path: at top level with nothing pending that watches single bytes (a
 * partial UTF-8 sequence, the printer, the session log, a selection, insert mode, VT52) and
 * ASCII shown as itself, a run of printable bytes is written a row segment at a time: one row
 * fetch, the boundary repairs at the segment's two ends and one display event, leaving the
 * cells, cursor and wrap state that term_display_graphic_char leaves one byte at a time.
 */
#include "terminal/parser.h"

#include <algorithm>

#include "charset/line_charset.h"
#include "terminal/display_events.h"
#include "terminal/edit.h"
#include "terminal/screen_lines.h"
#include "terminal/selection.h"
#include "terminal/term_line.h"

namespace {

/* Printable ASCII that the line character set (its control table) does not take as a control. */
bool is_run_byte(const uint8_t *control, uint8_t b)
{
    return b >= 0x20 && b < 0x7F && control[b] == 0xFF;
}

/* Whether the translator gives ASCII bytes back as CHARSET_ASCII tags. */
bool ascii_as_itself(const Terminal *term)
{
    const uint32_t slot = term->charset_slots[term->active_slot];
    if (term_in_utf8(term))
        return !(term->utf8_linedraw && slot == CHARSET_LINE_DRAWING);
    return term->sco_charset_mode == SCO_CHARSET_OFF && slot == CHARSET_ASCII;
}

bool run_path_open(const Terminal *term)
{
    return term->fast_runs && term->parser_state == TOPLEVEL &&
           term->utf8_decoder.chars_left == 0 && !term->printing && !term->logctx &&
           term->selection_state == SELECTION_NONE && !term->insert_mode && !term->vt52_active &&
           ascii_as_itself(term);
}

/*
 * Writes the first bytes of s[0..n) that fit in the cursor row; returns how many it took, 0 when
 * the cursor is where only the byte-at-a-time path knows what to do. Without auto-wrap, the
 * bytes past the last column each replace the one before, so only the last of them is written.
 */
size_t print_segment(Terminal *term, const uint8_t *s, size_t n)
{
    if (term->wrap_due && term->wrap) {
        scrlineptr(term, term->curs.y)->line_attrs |= LINE_WRAPPED;
        wrap_to_next_row(term);
    }
    term_line *ldata = scrlineptr(term, term->curs.y);
    const int y = term->curs.y, x = term->curs.x;
    line_sync_trust(term, ldata);
    const int usable_cols = ldata->trusted ? term->cols - TRUST_SIGIL_WIDTH : term->cols;
    if (x >= usable_cols)
        return 0;

    const int room = usable_cols - x;
    const int k = n < size_t(room) ? int(n) : room;
    const size_t taken = k == room && !term->wrap ? n : size_t(k);

    term_pos end{y, x + k - 1};
    incpos(end, term->cols);
    check_selection(term, term_pos{y, x}, end);
    check_line_boundary(term, ldata, x);
    check_line_boundary(term, ldata, x + k);
    const term_cell pen{CHARSET_ASCII, term->pen_attrs, term->pen_truecolour, 0};
    term_cell *cells = ldata->chars + x;
    for (int i = 0; i < k; i++) {
        if (cells[i].combining_next)
            clear_cc(ldata, x + i);
        cells[i] = pen;
        cells[i].chr |= s[i];
    }
    cells[k - 1].chr = CHARSET_ASCII | s[taken - 1];

    term->curs.x = x + k;
    if (term->curs.x >= usable_cols) {
        term->curs.x = std::max(usable_cols - 1, 0);
        if (term->wrap)
            term->wrap_due = true;
    }
    seen_disp_event(term);
    return taken;
}

}  // namespace

size_t term_print_run(Terminal *term, const uint8_t *bytes, size_t len)
{
    const uint8_t *control = term->ucsdata->control;
    if (!is_run_byte(control, bytes[0]) || !run_path_open(term))
        return 0;
    size_t n = 1;
    while (n < len && is_run_byte(control, bytes[n]))
        n++;
    size_t done = 0;
    while (done < n) {
        const size_t taken = print_segment(term, bytes + done, n - done);
        if (!taken)
            break;
        done += taken;
    }
    if (done)
        term->last_printed = CHARSET_ASCII | bytes[done - 1];
    return done;
}
