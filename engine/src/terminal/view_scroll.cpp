/*
 * Scrolling the view and clearing the scrollback (view_scroll.h): view_offset against the
 * scrollback's size (screen_lines.h), the scroll bar and update requests (display_events.h),
 * and the selection's removal when its start is freed (selection.h).
 */
#include "terminal/view_scroll.h"

#include "base/memory.h"
#include "base/ring.h"
#include "terminal/display_events.h"
#include "terminal/screen_lines.h"
#include "terminal/selection.h"
#include "terminal/term_line.h"
#include "terminal/terminal.h"

#include <algorithm>

void term_scroll(Terminal *term, int rel, int where)
{
    const int sbtop = -sblines(term);
    const int from = rel < 0 ? 0 : rel > 0 ? sbtop : term->view_offset;
    term->view_offset = std::clamp(from + where, sbtop, 0);
    term->scrollbar_due = true;
    term_schedule_update(term);
}

void term_scroll_to_selection(Terminal *term, int which_end)
{
    if (term->selection_state != SELECTION_SELECTED)
        return;
    const term_pos target = which_end ? term->selend : term->selstart;
    const int y = std::clamp(target.y - term->rows / 2, -sblines(term), 0);
    term_scroll(term, -1, y);
}

void term_clrsb(Terminal *term)
{
    term->view_offset = 0;
    while (scrollback_count(term->scrollback) > 0)
        drop_oldest_scrollback_line(term);
    for (int i = 0; i < term->rows; i++)
        line_fit_width(term, static_cast<term_line *>(ring_index(term->screen, i)));
    if (term->selection_state != SELECTION_NONE && term->selstart.y < 0)
        selection_clear(term);
    term->tempsblines = 0;
    term->alt_sblines = 0;
    term->scrollbar_due = true;
    term_schedule_update(term);
}
