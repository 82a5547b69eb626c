/*
 * Display events: the view, the cursor blink and the update request that follow a change of
 * the screen. Updates go through the terminal's idempotent update callback (runtime/callback.h)
 * and the blink through its timer callback (runtime/timer.h), both installed with the terminal.
 */
#include "terminal/display_events.h"

#include "base/memory.h"
#include "terminal/term_line.h"
#include "terminal/terminal.h"

void seen_disp_event(Terminal *term)
{
    if (term->scroll_on_disp) {
        term->view_offset = 0;
        term->scrollbar_due = true;
    }
    term_reset_cblink(term);
    term_schedule_update(term);
}

void term_schedule_update(Terminal *term)
{
    kx_assert(term->update_callback.fn);
    term->update_wanted = true;
    queue_idempotent_callback(&term->update_callback);
}

void term_reset_cblink(Terminal *term)
{
    term->cursor_blink_phase = 1;
    term->cursor_blink_armed = false;
    term_schedule_cblink(term);
}

void term_schedule_cblink(Terminal *term)
{
    if (term->blink_cur && term->window_focused) {
        if (!term->cursor_blink_armed) {
            kx_assert(term->timer_callback);
            term->cursor_blink_at = schedule_timer(CURSOR_BLINK_MS, term->timer_callback, term);
            term->cursor_blink_armed = true;
        }
    } else {
        term->cursor_blink_phase = 1;
    }
}

void term_invalidate(Terminal *term)
{
    term->lines_touched = true;
    if (term->shown_lines)
        for (int i = 0; i < term->rows; i++) {
            term_line *line = term->shown_lines[i];
            for (int j = 0; j < line->cols; j++)
                line->chars[j].attr |= ATTR_FORCE_REDRAW;
        }
    term_schedule_update(term);
}
