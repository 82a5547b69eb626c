/*
 * What a complete CSI sequence does, chosen by its final byte and marker: cursor movement,
 * erasing, inserting and deleting, scrolling, tab stops, the scrolling region, device reports,
 * printing, DECSCL and the SCO sequences. SGR, modes and window operations have units of their
 * own (csi_sgr.cpp, csi_modes.cpp, csi_window.cpp).
 */
#include "terminal/parser.h"

#include "conf/conf.h"
#include "terminal/display_events.h"
#include "terminal/edit.h"
#include "terminal/screen_lines.h"
#include "terminal/screen_state.h"
#include "terminal/selection.h"
#include "terminal/term_line.h"
#include "terminal/view_scroll.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int csi_key(int final, int marker = 0) { return marker << 8 | final; }
constexpr int MARKER_QUERY = 1;

/* Parameter i as a count: 0 counts as 1, and at most limit. */
int count(const Terminal *term, int i, int limit)
{
    uint32_t v = std::max<uint32_t>(arg(term, i), 1);
    return int(std::min<uint32_t>(v, uint32_t(std::max(limit, 1))));
}

void cursor_to_row(Terminal *term, int x, int row /* 1-based */)
{
    if (term->dec_om)
        move(term, x, term->region_top + row - 1, CLIP_ALWAYS);
    else
        move(term, x, row - 1, CLIP_NONE);
}

/* CUP and HVP. */
void cursor_position(Terminal *term)
{
    term_place_cursor_at_params(term);
    seen_disp_event(term);
}

void to_bottom(Terminal *term)
{
    if (term->scroll_on_disp)
        term->view_offset = 0;
}

void erase_in_display(Terminal *term, uint32_t n)
{
    switch (n) {
    case 0: erase_lots(term, false, false, true); break;
    case 1: erase_lots(term, false, true, false); break;
    case 2: erase_lots(term, false, true, true); break;
    case 3:
        if (!term->no_remote_clearscroll)
            term_clrsb(term);
        break;
    default: erase_lots(term, false, false, false); break;
    }
    to_bottom(term);
    seen_disp_event(term);
}

void erase_in_line(Terminal *term, uint32_t n)
{
    switch (n) {
    case 0: erase_lots(term, true, false, true); break;
    case 1: erase_lots(term, true, true, false); break;
    case 2: erase_lots(term, true, true, true); break;
    default: erase_lots(term, true, false, false); break;
    }
}

/* ECH: n cells from the cursor become the erase cell; the cursor stays. */
void erase_chars(Terminal *term, int n)
{
    const int x = term->curs.x, y = term->curs.y;
    n = std::min(n, term->cols - x);
    check_boundary(term, x, y);
    check_boundary(term, x + n, y);
    check_selection(term, term->curs, term_pos{y, x + n});
    fill_cells(scrlineptr(term, y), x, x + n, term->erase_cell);
    seen_disp_event(term);
}

void back_tab(Terminal *term, int n)
{
    int x = term->curs.x;
    for (int i = 0; i < n && x > 0; i++) {
        do {
            x--;
        } while (x > 0 && !term->tab_stops[x]);
    }
    move(term, x, term->curs.y, CLIP_NONE);
}

void repeat_last(Terminal *term)
{
    if (arg(term, 0) == 0 || term->last_printed == 0)
        return;
    uint32_t n = std::min<uint64_t>(arg(term, 0), uint64_t(term->rows) * term->cols);
    for (uint32_t i = 0; i < n; i++)
        term_display_graphic_char(term, term->last_printed);
}

void clear_tabs(Terminal *term)
{
    if (term->param_count != 1)
        return;
    if (arg(term, 0) == 0)
        term->tab_stops[term->curs.x] = 0;
    else if (arg(term, 0) == 3)
        memset(term->tab_stops, 0, size_t(term->cols));
}

void media_copy(Terminal *term)
{
    if (term->param_count != 1)
        return;
    if (arg(term, 0) == 5 && *conf_get_str(term->conf, CONF_Printer))
        term_print_setup(term, term->param_marker != MARKER_QUERY);
    else if (arg(term, 0) == 4 && term->printing)
        term_print_finish(term);
}

void device_status(Terminal *term)
{
    if (arg(term, 0) == 5)
        term_sendf(term, "\x1b[0n");
    else if (arg(term, 0) == 6)
        term_sendf(term, "\x1b[%d;%dR", term->curs.y + 1, term->curs.x + 1);
}

void set_region(Terminal *term)
{
    if (term->param_count > 2)
        return;
    int top = count(term, 0, term->rows);
    int bot = arg(term, 1) == 0 ? term->rows : count(term, 1, term->rows);
    if (top >= bot)
        return;
    term->region_top = top - 1;
    term->region_bottom = bot - 1;
    move(term, 0, term->dec_om ? term->region_top : 0, CLIP_NONE);
}

void report_parameters(Terminal *term)
{
    uint32_t n = arg(term, 0);
    if (n <= 1)
        term_sendf(term, "\x1b[%c;1;1;112;112;1;0x", n == 1 ? '3' : '2');
}

/* DECSCL 50: "\x1b[?", parameters 2 onwards, "c". The buffer holds 31 parameters. */
void set_da_reply(Terminal *term)
{
    char *p = term->da_reply, *end = p + sizeof term->da_reply;
    p += snprintf(p, size_t(end - p), "\x1b[?");
    for (int i = 1; i < term->param_count; i++)
        p += snprintf(p, size_t(end - p), "%s%u", i > 1 ? ";" : "", arg(term, i));
    snprintf(p, size_t(end - p), "c");
}

/* DECSCL: the compatibility level, or with 50 a new DA reply. */
void set_compat_level(Terminal *term)
{
    unsigned &c = term->compat_classes;
    switch (arg(term, 0)) {
    case 0:
    case 41: c = COMPAT_LEVEL_ALL; break;
    case 40: c &= COMPAT_LEVEL_VTXXX; break;
    case 42: c = COMPAT_LEVEL_SCOANSI; break;
    case 61: c = (c & ~COMPAT_LEVEL_VTXXX) | COMPAT_LEVEL_VT102; break;
    case 62: c = (c & ~COMPAT_LEVEL_VTXXX) | COMPAT_LEVEL_VT220; break;
    case 50: set_da_reply(term); break;
    default:
        if (arg(term, 0) >= 63 && arg(term, 0) <= 69)
            c |= COMPAT_LEVEL_VTXXX;
        break;
    }
}

/* SCO colour n: the ANSI colour with the red and blue bits swapped. */
uint32_t sco_colour(uint32_t n)
{
    static const uint32_t ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return ansi[n & 7] | (n & 8);
}

void sco_set_colour(Terminal *term, bool background)
{
    uint32_t n = arg(term, 0);
    if (n > 15)
        return;
    const uint32_t mask = background ? ATTR_BG_MASK : ATTR_FG_MASK;
    const uint32_t v = sco_colour(n) << (background ? ATTR_BG_SHIFT : ATTR_FG_SHIFT);
    term->pen_attrs = (term->pen_attrs & ~mask) | v;
    term->reset_attrs = (term->reset_attrs & ~mask) | v;
    (background ? term->pen_truecolour.bg : term->pen_truecolour.fg) = optionalrgb_none;
    set_erase_char(term);
}

void sco_sequence(Terminal *term, uint32_t c)
{
    const uint32_t n = arg(term, 0);
    switch (c) {
    case 'C':
        if (term->param_count == 2)
            term->cursor_shown = arg(term, 0) <= arg(term, 1);
        break;
    case 'D':
        term->text_blinks = false;
        if (n)
            term->pen_attrs |= ATTR_BLINK;
        else
            term->pen_attrs &= ~ATTR_BLINK;
        break;
    case 'E': term->text_blinks = n != 0; break;
    case 'F': sco_set_colour(term, false); break;
    case 'G': sco_set_colour(term, true); break;
    case 'L':
        term->bce_enabled = n == 0;
        set_erase_char(term);
        break;
    case 'c':
        if (n <= 2) {
            term->cursor_shown = n != 0;
            if (n)
                term->block_cursor = n == 2;
        }
        break;
    default: break;
    }
    seen_disp_event(term);
}

/* Every final byte but SGR's. Out of line, so that SGR and CUP are reached without its setup. */
[[gnu::noinline]] void csi_action(Terminal *term, uint32_t c)
{
    const int x = term->curs.x, y = term->curs.y;
    const int rows = term->rows, cols = term->cols;
    const int marker = term->param_marker;

    if (marker == '=') {
        if (compat(term, COMPAT_SCOANSI))
            sco_sequence(term, c);
        return;
    }

    switch (csi_key(int(c), marker)) {
    case csi_key('@'): /* ICH */
        if (compat(term, COMPAT_VT102))
            insch(term, count(term, 0, cols));
        break;
    case csi_key('A'): move(term, x, y - count(term, 0, rows), CLIP_INSIDE); break; /* CUU */
    case csi_key('e'): /* VPR */
        if (!compat(term, COMPAT_ANSI))
            break;
        [[fallthrough]];
    case csi_key('B'): move(term, x, y + count(term, 0, rows), CLIP_INSIDE); break; /* CUD */
    case csi_key('a'): /* HPR */
        if (!compat(term, COMPAT_ANSI))
            break;
        [[fallthrough]];
    case csi_key('C'): move(term, x + count(term, 0, cols), y, CLIP_INSIDE); break; /* CUF */
    case csi_key('D'): move(term, x - count(term, 0, cols), y, CLIP_INSIDE); break; /* CUB */
    case csi_key('E'): /* CNL */
    case csi_key('F'): /* CPL */
        if (compat(term, COMPAT_ANSI))
            move(term, 0, c == 'E' ? y + count(term, 0, rows) : y - count(term, 0, rows),
                 CLIP_INSIDE);
        break;
    case csi_key('G'): /* CHA */
    case csi_key('`'): /* HPA */
        if (compat(term, COMPAT_ANSI))
            move(term, count(term, 0, cols) - 1, y, CLIP_NONE);
        break;
    case csi_key('H'): /* CUP */
    case csi_key('f'): /* HVP */
        cursor_position(term);
        break;
    case csi_key('d'): /* VPA */
        if (compat(term, COMPAT_ANSI))
            cursor_to_row(term, x, count(term, 0, rows));
        break;
    case csi_key('J'): erase_in_display(term, arg(term, 0)); break; /* ED */
    case csi_key('K'): erase_in_line(term, arg(term, 0)); break; /* EL */
    case csi_key('L'): /* IL */
    case csi_key('M'): /* DL */
        if (compat(term, COMPAT_VT102))
            term_insert_lines(term, c == 'L' ? count(term, 0, rows) : -count(term, 0, rows));
        break;
    case csi_key('P'): /* DCH */
        if (compat(term, COMPAT_VT102))
            insch(term, -count(term, 0, cols));
        break;
    case csi_key('S'): /* SU */
    case csi_key('T'): /* SD */
        if (compat(term, COMPAT_SCOANSI)) {
            int n = count(term, 0, rows);
            scroll(term, term->region_top, term->region_bottom, c == 'S' ? n : -n, true);
            term->wrap_due = false;
        }
        break;
    case csi_key('X'): /* ECH */
        if (compat(term, COMPAT_ANSIMIN))
            erase_chars(term, count(term, 0, cols));
        break;
    case csi_key('Z'): /* CBT */
        if (compat(term, COMPAT_OTHER))
            back_tab(term, count(term, 0, cols));
        break;
    case csi_key('b'): repeat_last(term); break; /* REP */
    case csi_key('c'): /* DA */
        if (compat(term, COMPAT_VT100))
            term_send(term, term->da_reply, strlen(term->da_reply));
        break;
    case csi_key('c', '>'): /* DA2 */
        if (compat(term, COMPAT_OTHER))
            term_sendf(term, "\x1b[>0;136;0c");
        break;
    case csi_key('g'): /* TBC */
        if (compat(term, COMPAT_VT100))
            clear_tabs(term);
        break;
    case csi_key('h'): /* SM, RM, DECSET, DECRST */
    case csi_key('l'):
    case csi_key('h', MARKER_QUERY):
    case csi_key('l', MARKER_QUERY):
        if (compat(term, COMPAT_VT100))
            for (int i = 0; i < term->param_count; i++)
                toggle_mode(term, arg_int(term, i), marker == MARKER_QUERY, c == 'h');
        break;
    case csi_key('i'): /* MC */
    case csi_key('i', MARKER_QUERY):
        if (compat(term, COMPAT_VT100))
            media_copy(term);
        break;
    case csi_key('n'): device_status(term); break; /* DSR */
    case csi_key('r'): /* DECSTBM */
        if (compat(term, COMPAT_VT100))
            set_region(term);
        break;
    case csi_key('s'): save_cursor(term, true); break; /* SCOSC */
    case csi_key('u'): save_cursor(term, false); break; /* SCORC */
    case csi_key('t'): term_window_op(term); break; /* window operations */
    case csi_key('x'): /* DECREQTPARM */
        if (compat(term, COMPAT_VT100))
            report_parameters(term);
        break;
    case csi_key('p', '"'): set_compat_level(term); break; /* DECSCL */
    case csi_key('|', '$'): /* DECSCPP */
        if (compat(term, COMPAT_VT340TEXT) && term->param_count <= 1) {
            selection_clear(term);
            if (!term->no_remote_resize)
                term_request_resize(term, arg(term, 0) ? arg_int(term, 0) : term->term_width,
                                    rows);
        }
        break;
    case csi_key('|', '*'): /* DECSNLS */
        if (compat(term, COMPAT_VT420) && term->param_count == 1 && arg(term, 0) >= 1) {
            selection_clear(term);
            if (!term->no_remote_resize)
                term_request_resize(term, cols, arg_int(term, 0));
        }
        break;
    default:
        break;
    }
}

}  // namespace

void term_place_cursor_at_params(Terminal *term)
{
    const int x = count(term, 1, term->cols) - 1, row = count(term, 0, term->rows);
    if (term->dec_om) {
        place_cursor(term, x, term->region_top + row - 1, CLIP_ALWAYS);
        return;
    }
    // The counts keep to the screen, so nothing is left to clip.
    term->curs = term_pos{row - 1, x};
    term->wrap_due = false;
}

void do_csi(Terminal *term, uint32_t c)
{
    /* SGR, the commonest by far, and CUP, which full-screen programs send before each run */
    if (c == 'm' && term->param_marker == 0)
        term_sgr(term);
    else if (c == 'H' && term->param_marker == 0)
        cursor_position(term);
    else
        csi_action(term, c);
}
