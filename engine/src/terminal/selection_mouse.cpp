/*
 * Mouse selection (selection.h): the state machine driven by select, extend and paste events
 * from mouse.h. A finished drag is copied to the mouse-selection clipboards (copy.h); spreading
 * is in selection_spread.cpp. The parser (parser.h) holds output while a drag lasts.
 */
#include "terminal/selection.h"

#include "base/memory.h"
#include "terminal/copy.h"
#include "terminal/display_events.h"
#include "terminal/parser.h"
#include "terminal/terminal.h"

#include <algorithm>

namespace {

/* Distance from b to a in cells, a row counting cols + 1 (its end is a cell too). */
int posdiff(const Terminal *term, term_pos a, term_pos b)
{
    return (a.y - b.y) * (term->cols + 1) + (a.x - b.x);
}

/* An extend click on a finished selection: anchor the end farther from the point. */
void anchor_far_end(Terminal *term, term_pos point)
{
    if (term->selection_shape == SELECTION_SHAPE_NORMAL) {
        if (posdiff(term, point, term->selstart) <
            posdiff(term, term->selend, term->selstart) / 2) {
            term->selection_anchor = term->selend;
            decpos(term->selection_anchor, term->cols);
        } else {
            term->selection_anchor = term->selstart;
        }
        return;
    }
    term->selection_anchor.x = 2 * point.x < term->selstart.x + term->selend.x
                                   ? term->selend.x - 1
                                   : term->selstart.x;
    term->selection_anchor.y = 2 * point.y < term->selstart.y + term->selend.y
                                   ? term->selend.y
                                   : term->selstart.y;
}

/* The selection between the anchor and the point, both included. */
void span_to(Terminal *term, term_pos point)
{
    const term_pos anchor = term->selection_anchor;
    if (term->selection_shape == SELECTION_SHAPE_NORMAL) {
        const bool forwards = poslt(anchor, point);
        term->selstart = forwards ? anchor : point;
        term->selend = forwards ? point : anchor;
        incpos(term->selend, term->cols);
    } else {
        term->selstart = term_pos{std::min(anchor.y, point.y), std::min(anchor.x, point.x)};
        term->selend = term_pos{std::max(anchor.y, point.y), std::max(anchor.x, point.x) + 1};
    }
    sel_spread(term);
}

void extend(Terminal *term, mouse_button b, mouse_action a, term_pos point)
{
    const bool click = b == MBT_EXTEND && a != MA_DRAG;
    if (a == MA_DRAG && (term->selection_state == SELECTION_NONE ||
                         term->selection_state == SELECTION_SELECTED))
        return; /* no press started this drag */
    if (term->selection_state == SELECTION_ABOUT_TO && poseq(term->selection_anchor, point))
        return;
    if (click && term->selection_state == SELECTION_SELECTED)
        anchor_far_end(term, point);
    else if (click && term->selection_state == SELECTION_NONE)
        term->selection_anchor = point;
    term->selection_state = SELECTION_DRAGGING;
    span_to(term, point);
}

void finish(Terminal *term)
{
    if (term->selection_state != SELECTION_DRAGGING) {
        term->selection_state = SELECTION_NONE;
        return;
    }
    clipme(term, term->selstart, term->selend,
           term->selection_shape == SELECTION_SHAPE_RECTANGULAR, false,
           term->selection_clipboards, term->selection_clipboard_count);
    term->selection_state = SELECTION_SELECTED;
}

}  // namespace

void term_select_mouse(Terminal *term, mouse_button b, mouse_action a, term_pos point, bool alt)
{
    const int shape =
        alt != term->rect_select ? SELECTION_SHAPE_RECTANGULAR : SELECTION_SHAPE_NORMAL;
    if (term->selection_state == SELECTION_NONE)
        term->selection_shape = shape;

    if (b == MBT_SELECT && a == MA_CLICK) {
        selection_clear(term);
        term->selection_state = SELECTION_ABOUT_TO;
        term->selection_shape = shape;
        term->selection_anchor = point;
        term->selection_unit = SELECT_CHAR;
    } else if (b == MBT_SELECT && (a == MA_2CLK || a == MA_3CLK)) {
        selection_clear(term);
        term->selection_unit = a == MA_2CLK ? SELECT_WORD : SELECT_LINE;
        term->selection_state = SELECTION_DRAGGING;
        term->selstart = term->selection_anchor = term->selend = point;
        incpos(term->selend, term->cols);
        sel_spread(term);
    } else if ((b == MBT_SELECT && a == MA_DRAG) || (b == MBT_EXTEND && a != MA_RELEASE)) {
        extend(term, b, a, point);
    } else if ((b == MBT_SELECT || b == MBT_EXTEND) && a == MA_RELEASE) {
        finish(term);
    } else if (b == MBT_PASTE && (a == MA_CLICK || a == MA_2CLK || a == MA_3CLK)) {
        term_request_paste(term, term->paste_clipboard);
    }
    term_update_run_path(term);
    term_out(term, false); /* output held during a drag */
    term_schedule_update(term);
}

void term_cancel_selection_drag(Terminal *term)
{
    if (term->selection_state == SELECTION_ABOUT_TO ||
        term->selection_state == SELECTION_DRAGGING)
        term->selection_state = SELECTION_NONE;
    term_update_run_path(term);
    term_out(term, false); /* output held during a drag */
    term_schedule_update(term);
}

void term_lost_clipboard_ownership(Terminal *term, int clipboard)
{
    if (term->selection_clipboard_count < 2 || clipboard != term->selection_clipboards[1])
        return;
    selection_clear(term);
    term_out(term, false); /* output held during a drag */
    term_schedule_update(term);
}

void term_set_selection_clipboards(Terminal *term, const int *clipboards, int n)
{
    kx_assert(n >= 0 && n <= MAX_SELECTION_CLIPBOARDS);
    std::copy(clipboards, clipboards + n, term->selection_clipboards);
    term->selection_clipboard_count = n;
}
