/*
 * Placing one printable character at the cursor: the pending wrap, insert mode, double-width
 * characters with their continuation cell and wrap padding, and combining characters, which
 * join the previous cell's chain (term_line.h). Widths come from text/wcwidth.h; bytes of the
 * line character set and Latin-1 characters are copied to the session log.
 */
#include "terminal/edit.h"

#include <algorithm>

#include "base/memory.h"
#include "logging/log_context.h"
#include "terminal/display_events.h"
#include "terminal/screen_lines.h"
#include "terminal/selection.h"
#include "terminal/term_line.h"
#include "terminal/terminal.h"
#include "text/wcwidth.h"

namespace {

int char_width(Terminal *term, uint32_t c)
{
    if (is_tagged_byte(c))
        return 1;
    return term->cjk_ambig_wide ? wcwidth_cjk(c) : wcwidth(c);
}

void put_cell(Terminal *term, term_line *ldata, int x, uint32_t c)
{
    clear_cc(ldata, x);
    ldata->chars[x] = term_cell{c, term->pen_attrs, term->pen_truecolour, 0};
    ldata->may_need_bidi |= char_may_need_bidi(c);
}

/* A combining character joins the cell before the cursor (the cursor cell itself while a wrap
 * is pending), or the left half when that is a double-width character. */
void add_combining(Terminal *term, term_line *ldata, uint32_t c)
{
    if (term->curs.x == 0)
        return;
    int x = term->wrap_due ? term->curs.x : term->curs.x - 1;
    if (ldata->chars[x].chr == UCSWIDE) {
        kx_assert(x > 0);
        x--;
    }
    add_cc(ldata, x, c);
    seen_disp_event(term);
}

}  // namespace

void wrap_to_next_row(Terminal *term)
{
    if (term->curs.y == term->region_bottom)
        scroll(term, term->region_top, term->region_bottom, 1, true);
    else if (term->curs.y < term->rows - 1)
        term->curs.y++;
    term->curs.x = 0;
    term->wrap_due = false;
}

void term_display_graphic_char(Terminal *term, uint32_t c)
{
    int width = char_width(term, c);

    if (term->wrap_due && term->wrap && width > 0) {
        scrlineptr(term, term->curs.y)->line_attrs |= LINE_WRAPPED;
        wrap_to_next_row(term);
    }
    if (term->insert_mode && width > 0)
        insch(term, width);

    term_line *ldata = scrlineptr(term, term->curs.y);
    term_pos next = term->curs;
    incpos(next, term->cols);
    check_selection(term, term->curs, next);

    if (term->logctx && (charset_tag(c) == CHARSET_ASCII || c < 0x100))
        logtraffic(term->logctx, uint8_t(c), LogType::printable);

    line_sync_trust(term, ldata);
    const int usable_cols = ldata->trusted ? term->cols - TRUST_SIGIL_WIDTH : term->cols;

    if (width == 2 && term->curs.x >= usable_cols - 1 && (!term->wrap || usable_cols <= 1)) {
        // Nowhere to put both halves: show that something was there.
        c = UCS_REPLACEMENT;
        width = 1;
    }

    if (width == 2) {
        check_line_boundary(term, ldata, term->curs.x);
        check_line_boundary(term, ldata, term->curs.x + 2);
        if (term->curs.x >= usable_cols - 1) {
            // Pad the last column and wrap, so the character stays in one piece.
            copy_termchar(ldata, term->curs.x, &term->erase_cell);
            ldata->line_attrs |= LINE_WRAPPED | LINE_WRAPPED_PADDED;
            kx_assert(term->wrap);
            wrap_to_next_row(term);
            ldata = scrlineptr(term, term->curs.y);
            check_line_boundary(term, ldata, term->curs.x);
            check_line_boundary(term, ldata, term->curs.x + 2);
        }
        put_cell(term, ldata, term->curs.x, c);
        term->curs.x++;
        put_cell(term, ldata, term->curs.x, UCSWIDE);
    } else if (width == 1) {
        check_line_boundary(term, ldata, term->curs.x);
        check_line_boundary(term, ldata, term->curs.x + 1);
        put_cell(term, ldata, term->curs.x, c);
    } else {
        if (width == 0)
            add_combining(term, ldata, c);
        return;
    }

    if (++term->curs.x >= usable_cols) {
        term->curs.x = std::max(usable_cols - 1, 0);
        if (term->wrap) {
            if (term->vt52_active) {
                ldata->line_attrs |= LINE_WRAPPED;
                wrap_to_next_row(term);
            } else {
                term->wrap_due = true;
            }
        }
    }
    seen_disp_event(term);
}
