/*
 * VT52 mode (entered by resetting DECANM): the byte after ESC and the arguments of direct
 * cursor addressing and the colour sequences, states VT52_ESC to VT52_BG. The screen changes
 * through edit.h; ESC Z answers on the reply channel.
 */
#include "terminal/parser.h"

#include "terminal/display_events.h"
#include "terminal/edit.h"
#include "terminal/screen_state.h"

namespace {

constexpr char VT52_IDENTIFY[] = "\x1b/Z";

void to_bottom(Terminal *term)
{
    if (term->scroll_on_disp)
        term->view_offset = 0;
}

void erase_and_show(Terminal *term, bool within_line, bool from_start, bool through_end)
{
    erase_lots(term, within_line, from_start, through_end);
    if (!within_line)
        to_bottom(term);
}

void set_pen(Terminal *term, uint32_t set, uint32_t clear)
{
    term->pen_attrs = (term->pen_attrs & ~clear) | set;
    set_erase_char(term);
}

void reverse_line_feed(Terminal *term)
{
    if (term->curs.y == 0)
        scroll(term, 0, term->rows - 1, -1, false);
    else
        term->curs.y--;
    term->wrap_due = false;
    seen_disp_event(term);
}

void vt52_final(Terminal *term, uint32_t c)
{
    const int x = term->curs.x, y = term->curs.y;
    switch (c) {
    case 'A': move(term, x, y - 1, CLIP_INSIDE); break;
    case 'B': move(term, x, y + 1, CLIP_INSIDE); break;
    case 'C': move(term, x + 1, y, CLIP_INSIDE); break;
    case 'D': move(term, x - 1, y, CLIP_INSIDE); break;
    case 'E':
        move(term, 0, 0, CLIP_NONE);
        erase_and_show(term, false, true, true);
        break;
    case 'F':
    case 'G':
        term->charset_slots[0] = c == 'F' ? CHARSET_LINE_DRAWING : CHARSET_ASCII;
        term->active_slot = 0;
        term_update_run_path(term);
        break;
    case 'H': move(term, 0, 0, CLIP_NONE); break;
    case 'I': reverse_line_feed(term); break;
    case 'J': erase_and_show(term, false, false, true); break;
    case 'K': erase_lots(term, true, false, true); break;
    case 'L': term_insert_lines(term, 1); break;
    case 'M': term_insert_lines(term, -1); break;
    case 'Y': term->parser_state = VT52_Y1; break;
    case 'Z': term_send(term, VT52_IDENTIFY, sizeof VT52_IDENTIFY - 1); break;
    case '=':
    case '>': term->keypad_app = c == '='; break;
    case '<':
        term->vt52_active = false;
        term->text_blinks = term->blink_text;
        term_update_run_path(term);
        break;
    case 'b': term->parser_state = VT52_FG; break;
    case 'c': term->parser_state = VT52_BG; break;
    case 'd': erase_and_show(term, false, true, false); break;
    case 'e':
    case 'f':
        term->cursor_shown = c == 'e';
        seen_disp_event(term);
        break;
    case 'l':
        erase_lots(term, true, true, true);
        term->curs.x = 0;
        break;
    case 'o': erase_lots(term, true, true, false); break;
    case 'p': set_pen(term, ATTR_REVERSE, 0); break;
    case 'q': set_pen(term, 0, ATTR_REVERSE); break;
    case 'v': term->wrap = true; break;
    case 'w':
        term->wrap = false;
        term->wrap_due = false;
        break;
    case 'R':
        term->pen_truecolour = truecolour_none;
        term->vt52_bold_on = false;
        set_pen(term, ATTR_DEFAULT_COLOURS, ~0u);
        break;
    case 'S': set_pen(term, ATTR_UNDERLINE, 0); break;
    case 'W': set_pen(term, 0, ATTR_UNDERLINE); break;
    case 'U':
        term->vt52_bold_on = true;
        set_pen(term, ATTR_BOLD, 0);
        break;
    case 'T':
        term->vt52_bold_on = false;
        set_pen(term, 0, ATTR_BOLD);
        break;
    default:
        break;
    }
}

}  // namespace

void term_vt52_byte(Terminal *term, uint32_t c)
{
    const int state = term->parser_state;
    term->parser_state = TOPLEVEL;
    switch (state) {
    case VT52_ESC:
        vt52_final(term, c);
        break;
    case VT52_Y1:
        term->params[0] = c;
        term->parser_state = VT52_Y2;
        break;
    case VT52_Y2:
        move(term, int(c) - 32, int(term->params[0]) - 32, CLIP_NONE);
        break;
    case VT52_FG:
        set_pen(term, (c & 0x0F) << ATTR_FG_SHIFT, ATTR_FG_MASK | ATTR_BOLD);
        break;
    case VT52_BG:
        set_pen(term, (c & 0x0F) << ATTR_BG_SHIFT, ATTR_BG_MASK | ATTR_BLINK);
        break;
    }
}
