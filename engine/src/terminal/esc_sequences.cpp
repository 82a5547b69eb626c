/*
 * ESC sequences: the byte after ESC (state SEEN_ESC), with at most one intermediate byte.
 * Cursor saving, index and tabs, keypad mode, character-set designation, line sizes and the
 * alignment pattern act on the screen through edit.h; ESC [ and ESC ] hand over to csi.cpp and
 * string_sequences.cpp.
 */
#include "terminal/parser.h"

#include "terminal/display_events.h"
#include "terminal/edit.h"
#include "terminal/lifecycle.h"
#include "terminal/screen_lines.h"
#include "terminal/selection.h"
#include "terminal/term_line.h"

#include <cstring>

namespace {

/* The pair (final byte, intermediate) as one key. */
constexpr int esc_key(int final, int marker = 0) { return marker << 8 | final; }

/* ESC ( x and ESC ) x: the character set x names for G0 or G1, and its class. */
struct designation {
    int final;
    uint32_t charset;
    unsigned cls;
};
constexpr designation designations[] = {
    {'0', CHARSET_LINE_DRAWING, COMPAT_VT100},
    {'A', CHARSET_UK, COMPAT_VT100},
    {'B', CHARSET_ASCII, COMPAT_VT100},
    {'U', CHARSET_SCO, COMPAT_OTHER},
};

void designate(Terminal *term, int slot, uint32_t c)
{
    for (const designation &d : designations)
        if (int(c) == d.final && compat(term, d.cls) && !term->no_remote_charset)
            term->charset_slots[slot] = d.charset;
    term_update_run_path(term);
}

void set_line_size(Terminal *term, uint16_t size)
{
    term_line *line = scrlineptr(term, term->curs.y);
    line->line_attrs = size;
    seen_disp_event(term);
}

/* DECALN: the screen filled with E, every row normal size. */
void alignment_pattern(Terminal *term)
{
    for (int y = 0; y < term->rows; y++) {
        term_line *line = scrlineptr(term, y);
        line_fit_width(term, line);
        for (int x = 0; x < term->cols; x++) {
            term_cell e = blank_cell;
            e.chr = CHARSET_ASCII | 'E';
            copy_termchar(line, x, &e);
        }
        line->line_attrs = LINE_NORMAL;
    }
    if (term->scroll_on_disp)
        term->view_offset = 0;
    if (term->selection_state != SELECTION_NONE)
        check_selection(term, term_pos{0, 0}, term_pos{term->rows, 0});
    seen_disp_event(term);
}

/* RIS: power-on with the screen cleared, and 80 columns again after DECCOLM. */
void full_reset(Terminal *term)
{
    power_on(term, true);
    if (term->columns_132) {
        if (!term->no_remote_resize)
            term_request_resize(term, 80, term->rows);
        term->columns_132 = false;
    }
    if (term->scroll_on_disp)
        term->view_offset = 0;
    seen_disp_event(term);
}

void next_line(Terminal *term)
{
    term->curs.x = 0;
    term_linefeed(term, false);
}

void do_esc(Terminal *term, uint32_t c)
{
    if (term->param_marker == '(' || term->param_marker == ')') {
        designate(term, term->param_marker == ')', c);
        return;
    }

    switch (esc_key(int(c), term->param_marker)) {
    case esc_key('['):
        term_start_csi(term);
        return;
    case esc_key(']'):
        if (compat(term, COMPAT_OTHER))
            term_start_string(term, STRING_OSC);
        return;
    case esc_key('P'):
    case esc_key('X'):
    case esc_key('^'):
    case esc_key('_'):
        if (compat(term, COMPAT_OTHER))
            term_start_string(term, c == 'P'   ? STRING_DCS
                                    : c == 'X' ? STRING_SOS
                                    : c == '^' ? STRING_PM
                                               : STRING_APC);
        return;
    }

    // Everything else: OTHER for the UTF-8 switches, VT100 for the rest.
    const bool vt100 = compat(term, COMPAT_VT100), other = compat(term, COMPAT_OTHER);
    switch (esc_key(int(c), term->param_marker)) {
    case esc_key('7'):
        if (vt100)
            save_cursor(term, true);
        break;
    case esc_key('8'):
        if (vt100)
            save_cursor(term, false);
        break;
    case esc_key('='):
    case esc_key('>'):
        if (vt100)
            term->keypad_app = c == '=';
        break;
    case esc_key('D'):
        if (vt100)
            term_linefeed(term, false);
        break;
    case esc_key('E'):
        if (vt100)
            next_line(term);
        break;
    case esc_key('H'):
        if (vt100)
            term->tab_stops[term->curs.x] = 1;
        break;
    case esc_key('M'):
        if (vt100)
            term_reverse_index(term);
        break;
    case esc_key('Z'):
        if (vt100)
            term_send(term, term->da_reply, strlen(term->da_reply));
        break;
    case esc_key('c'):
        if (vt100)
            full_reset(term);
        break;
    case esc_key('3', '#'):
    case esc_key('4', '#'):
        if (vt100)
            set_line_size(term, c == '3' ? LINE_DOUBLE_TOP : LINE_DOUBLE_BOTTOM);
        break;
    case esc_key('5', '#'):
        if (vt100)
            set_line_size(term, LINE_NORMAL);
        break;
    case esc_key('6', '#'):
        if (vt100)
            set_line_size(term, LINE_DOUBLE_WIDTH);
        break;
    case esc_key('8', '#'):
        if (vt100)
            alignment_pattern(term);
        break;
    case esc_key('@', '%'):
        if (other && !term->no_remote_charset)
            term->utf_mode = false;
        term_update_run_path(term);
        break;
    case esc_key('G', '%'):
    case esc_key('8', '%'):
        if (other && !term->no_remote_charset)
            term->utf_mode = true;
        term_update_run_path(term);
        break;
    default:
        break;
    }
}

}  // namespace

void term_esc_byte(Terminal *term, uint32_t c)
{
    if (c >= 0x20 && c <= 0x2F) {
        term->param_marker = term->param_marker ? -1 : int(c);
        return;
    }
    term->parser_state = TOPLEVEL;
    do_esc(term, c);
}
