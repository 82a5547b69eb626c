/*
 * C0 controls, DEL and the bell, as the parser (term_out.cpp) hands them over in any state
 * below DO_CTRLS, so a control inside an unfinished sequence acts without ending it. Screen
 * changes go through edit.h; the answerback through the reply channel; the bell to the window.
 */
#include "terminal/parser.h"

#include "base/memory.h"
#include "base/strbuf.h"
#include "charset/line_charset.h"
#include "logging/log_context.h"
#include "platform/clock.h"
#include "terminal/display_events.h"
#include "terminal/edit.h"
#include "terminal/screen_lines.h"
#include "terminal/selection.h"
#include "terminal/term_line.h"
#include "terminal/term_window.h"
#include "terminal/update.h"
#include "text/wide_string.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int BELL_VISUAL = 2; /* Conf Beep */

/* ENQ: the answerback is locale text, sent in the line character set. */
void send_answerback(Terminal *term)
{
    size_t n;
    uint32_t *wide = dup_mb_to_wc_c(CP_LOCALE, term->answerback->text, term->answerback->len, &n);
    int codepage = term_in_utf8(term) ? CP_UTF8 : term->ucsdata->line_codepage;
    size_t len;
    char *bytes = dup_wc_to_mb_c(codepage, wide, n, "", &len);
    term_send(term, bytes, len);
    sfree(bytes);
    sfree(wide);
}

void backspace(Terminal *term)
{
    if (term->wrap_due) {
        term->wrap_due = false;
    } else if (term->curs.x == 0 && term->curs.y > 0 && term->wrap) {
        term->curs.y--;
        term->curs.x = term->cols - 1;
        term_line *line = scrlineptr(term, term->curs.y);
        if (line->line_attrs & LINE_WRAPPED_PADDED)
            term->curs.x--;
    } else if (term->curs.x > 0) {
        term->curs.x--;
    }
    seen_disp_event(term);
}

void tab(Terminal *term)
{
    term_pos from = term->curs;
    term_line *line = scrlineptr(term, term->curs.y);
    int last = (line->line_attrs & LINE_SIZE_MASK) != LINE_NORMAL ? term->cols / 2 - 1
                                                                  : term->cols - 1;
    int x = term->curs.x;
    while (x < term->cols - 1 && !term->tab_stops[++x]) {
    }
    term->curs.x = std::min(x, last);
    check_selection(term, from, term->curs);
    seen_disp_event(term);
}

void form_feed(Terminal *term)
{
    if (compat(term, COMPAT_SCOANSI)) {
        move(term, 0, 0, CLIP_NONE);
        erase_lots(term, false, true, true);
        if (term->scroll_on_disp)
            term->view_offset = 0;
        term->wrap_due = false;
    } else if (compat(term, COMPAT_VT100)) {
        term_linefeed(term, term->lf_implies_cr);
    }
}

void carriage_return(Terminal *term)
{
    term->curs.x = 0;
    term->wrap_due = false;
    seen_disp_event(term);
    if (term->logctx)
        logtraffic(term->logctx, '\r', LogType::printable);
    if (term->cr_implies_lf)
        term_linefeed(term, term->lf_implies_cr);
}

/* Whether a bell rung now sounds, by the overload rule. Bell times are only kept while the
 * rule is on: nothing else reads them, and off they would grow with every bell. */
bool bell_sounds(Terminal *term, uint64_t now)
{
    if (term->bell_overload) {
        if (!term->bell_overloaded) {
            sgrowarray(term->bell_times, term->bell_size, term->bell_count);
            term->bell_times[term->bell_count++] = now;
        }
        size_t old = 0;
        while (old < term->bell_count &&
               now - term->bell_times[old] > uint64_t(term->bell_overload_t))
            old++;
        memmove(term->bell_times, term->bell_times + old,
                (term->bell_count - old) * sizeof *term->bell_times);
        term->bell_count -= old;
    }

    bool sounds = true;
    if (term->bell_overload) {
        if (term->bell_overloaded) {
            if (now - term->last_bell < uint64_t(term->bell_overload_s))
                sounds = false;
            else
                term->bell_overloaded = false;
        } else if (term->bell_count >= size_t(std::max(term->bell_overload_n, 0))) {
            term->bell_overloaded = true;
            sounds = false;
        }
    }
    term->last_bell = now;
    return sounds;
}

}  // namespace

void term_bell(Terminal *term)
{
    if (bell_sounds(term, getticks()) && term->win) {
        win_bell(term->win, term->beep);
        if (term->beep == BELL_VISUAL)
            term_schedule_vbell(term, false, 0);
    }
    seen_disp_event(term);
}

void term_linefeed(Terminal *term, bool lf_implies_cr)
{
    if (term->curs.y == term->region_bottom)
        scroll(term, term->region_top, term->region_bottom, 1, true);
    else if (term->curs.y < term->rows - 1)
        term->curs.y++;
    if (lf_implies_cr)
        term->curs.x = 0;
    term->wrap_due = false;
    seen_disp_event(term);
    if (term->logctx)
        logtraffic(term->logctx, '\n', LogType::printable);
}

void term_reverse_index(Terminal *term)
{
    if (term->curs.y == term->region_top)
        scroll(term, term->region_top, term->region_bottom, -1, true);
    else if (term->curs.y > 0)
        term->curs.y--;
    term->wrap_due = false;
    seen_disp_event(term);
}

void term_insert_lines(Terminal *term, int n)
{
    if (term->curs.y > term->region_bottom)
        return;
    scroll(term, term->curs.y, term->region_bottom, -n, true);
    /* the cursor goes to the start of its line, as on the DEC terminals */
    move(term, 0, term->curs.y, CLIP_NONE);
}

void term_backspace_erase(Terminal *term)
{
    if (term->curs.x > 0 && !term->wrap_due)
        term->curs.x--;
    term->wrap_due = false;
    if (!term->no_dbackspace) {
        check_boundary(term, term->curs.x, term->curs.y);
        check_boundary(term, term->curs.x + 1, term->curs.y);
        term_line *line = scrlineptr(term, term->curs.y);
        copy_termchar(line, term->curs.x, &term->erase_cell);
    }
    seen_disp_event(term);
}

void term_control_char(Terminal *term, uint32_t c)
{
    switch (c) {
    case 0x05: /* ENQ */
        if (compat(term, COMPAT_ANSIMIN))
            send_answerback(term);
        break;
    case 0x07: /* BEL */
        if (term->parser_state == SEEN_OSC || term->parser_state == SEEN_OSC_W)
            do_osc(term);
        else
            term_bell(term);
        break;
    case 0x08: /* BS */
        backspace(term);
        break;
    case 0x09: /* HT */
        tab(term);
        break;
    case 0x0A: /* LF */
        term_linefeed(term, term->lf_implies_cr);
        break;
    case 0x0B: /* VT */
        if (compat(term, COMPAT_VT100))
            term_linefeed(term, term->lf_implies_cr);
        break;
    case 0x0C: /* FF */
        form_feed(term);
        break;
    case 0x0D: /* CR */
        carriage_return(term);
        break;
    case 0x0E: /* SO */
    case 0x0F: /* SI */
        if (compat(term, COMPAT_VT100))
            term->active_slot = c == 0x0E ? 1 : 0;
        term_update_run_path(term);
        break;
    case 0x1B: /* ESC */
        if (!compat(term, COMPAT_ANSIMIN))
            break;
        if (term->vt52_active) {
            term->parser_state = VT52_ESC;
        } else if (term->parser_state == SEEN_OSC || term->parser_state == SEEN_OSC_W) {
            term->parser_state = OSC_MAYBE_ST;
        } else {
            term->parser_state = SEEN_ESC;
            term->param_marker = 0;
        }
        break;
    default:
        break;
    }
}
