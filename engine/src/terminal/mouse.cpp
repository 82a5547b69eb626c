/*
 * Mouse events (mouse.h): the raw-reporting decision, clamping into the view (scrolling it by
 * a line when a selection drag leaves it), the logical cell (through the row's bidi result,
 * bidi_line.h), and the report bytes sent through the reply channel. Events that are not reports go to the selection (selection.h).
 */
#include "terminal/mouse.h"

#include "base/memory.h"
#include "terminal/bidi_line.h"
#include "terminal/display_events.h"
#include "terminal/parser.h"
#include "terminal/screen_lines.h"
#include "terminal/selection.h"
#include "terminal/term_line.h"
#include "terminal/term_window.h"
#include "terminal/terminal.h"
#include "terminal/view_scroll.h"

#include <cstdio>

namespace {

constexpr int MOUSE_DRAG_BIT = 32, MOUSE_SHIFT_BIT = 4, MOUSE_CTRL_BIT = 16;
constexpr int MOUSE_RELEASE_CODE = 3; /* also the code of a move without a button */
constexpr int MOUSE_WHEEL_FIRST = 64;

int button_code(mouse_button braw)
{
    switch (braw) {
    case MBT_LEFT: return 0;
    case MBT_MIDDLE: return 1;
    case MBT_RIGHT: return 2;
    case MBT_WHEEL_UP: return MOUSE_WHEEL_FIRST;
    case MBT_WHEEL_DOWN: return MOUSE_WHEEL_FIRST + 1;
    case MBT_WHEEL_LEFT: return MOUSE_WHEEL_FIRST + 2;
    case MBT_WHEEL_RIGHT: return MOUSE_WHEEL_FIRST + 3;
    default: return MOUSE_RELEASE_CODE;
    }
}

/* The report code for the event, or -1 when it is not reported. Records pressed buttons and
 * the last motion cell. */
int report_code(Terminal *term, mouse_button braw, mouse_action a, int col, int row)
{
    int code = button_code(braw);
    const bool wheel = code >= MOUSE_WHEEL_FIRST;
    switch (a) {
    case MA_DRAG:
        if (wheel || term->mouse_tracking == MOUSE_TRACKING_CLICKS)
            return -1;
        return code + MOUSE_DRAG_BIT;
    case MA_RELEASE:
        if (wheel)
            return -1;
        term->raw_button_down = MBT_NOTHING;
        return term->mouse_sgr ? code : MOUSE_RELEASE_CODE;
    case MA_CLICK:
        if (!wheel) {
            if (term->raw_button_down == braw)
                return -1;
            term->raw_button_down = braw;
        }
        return code;
    case MA_MOVE:
        if (col == term->last_motion_x && row == term->last_motion_y)
            return -1;
        term->last_motion_x = col;
        term->last_motion_y = row;
        return code + MOUSE_DRAG_BIT;
    default: /* double and triple clicks */
        return -1;
    }
}

void send_report(Terminal *term, int code, mouse_action a, int c, int r)
{
    char buf[64];
    int len;
    if (term->mouse_sgr)
        len = snprintf(buf, sizeof buf, "\x1b[<%d;%d;%d%c", code, c, r,
                       a == MA_RELEASE ? 'm' : 'M');
    else if (term->mouse_urxvt)
        len = snprintf(buf, sizeof buf, "\x1b[%d;%d;%dM", code + 32, c, r);
    else if (c <= X10_MOUSE_LIMIT && r <= X10_MOUSE_LIMIT)
        len = snprintf(buf, sizeof buf, "\x1b[M%c%c%c", code + 32, c + 32, r + 32);
    else
        return;
    kx_assert(len > 0 && len < int(sizeof buf));
    term_send(term, buf, size_t(len));
}

/* The logical column of view cell (x, row): halved on double-width lines, then mapped back
 * from display order when bidi or shaping rearranged the row. */
int logical_column(Terminal *term, int x, int row)
{
    term_line *line = lineptr(term, row + term->view_offset);
    if ((line->line_attrs & LINE_SIZE_MASK) != LINE_NORMAL)
        x /= 2;
    if (term_bidi_line(term, line, row))
        x = term->bidi_cache[row].backward[x];
    unlineptr(line);
    return x;
}

}  // namespace

void term_mouse(Terminal *term, mouse_button braw, mouse_button bcooked, mouse_action a, int x,
                int y, bool shift, bool ctrl, bool alt)
{
    if (a == MA_MOVE)
        kx_assert(braw == MBT_NOTHING && bcooked == MBT_NOTHING);
    else if (braw == MBT_NOTHING)
        return; /* a press or release of no button at all */

    const bool raw = term->mouse_tracking != MOUSE_TRACKING_OFF && !term->no_mouse_rep &&
                     !(shift && term->mouse_override);
    if (a == MA_MOVE && !(raw && term->mouse_tracking == MOUSE_TRACKING_ALL_MOTION))
        return;

    if (y < 0) {
        y = 0;
        if (a == MA_DRAG && !raw)
            term_scroll(term, 0, -1);
    }
    if (y >= term->rows) {
        y = term->rows - 1;
        if (a == MA_DRAG && !raw)
            term_scroll(term, 0, +1);
    }
    if (x < 0) {
        if (y > 0 && !raw && term->selection_shape != SELECTION_SHAPE_RECTANGULAR) {
            x = term->cols - 1;
            y--;
        } else {
            x = 0;
        }
    }
    if (x >= term->cols)
        x = term->cols - 1;
    term_pos point = {y + term->view_offset, logical_column(term, x, y)};

    if (term->selection_state == SELECTION_ABOUT_TO ||
        term->selection_state == SELECTION_DRAGGING || !raw) {
        term_select_mouse(term, bcooked, a, point, alt);
        return;
    }
    if (!term->ldisc_send)
        return;
    int code = report_code(term, braw, a, point.x, y);
    if (code < 0)
        return;
    code += (shift ? MOUSE_SHIFT_BIT : 0) + (ctrl ? MOUSE_CTRL_BIT : 0);
    send_report(term, code, a, point.x + 1, y + 1);
}

void term_update_raw_mouse_mode(Terminal *term)
{
    const bool raw = term->mouse_tracking != MOUSE_TRACKING_OFF && !term->no_mouse_rep;
    if (term->win && term->win->vt->set_raw_mouse_mode)
        term->win->vt->set_raw_mouse_mode(term->win, raw);
    term->pointer_shape_raw = raw;
    term->pointer_shape_due = true;
}

void power_on_mouse_state(Terminal *term)
{
    term->mouse_tracking = MOUSE_TRACKING_OFF;
    term->mouse_sgr = term->mouse_urxvt = false;
    term->raw_button_down = MBT_NOTHING;
    term->last_motion_x = term->last_motion_y = -1;
    term_update_raw_mouse_mode(term);
}
