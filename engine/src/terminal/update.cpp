/*
 * The update (update.h): window requests, titles, pointer, palette and scroll bar go to the
 * window table in a fixed order, then the paint pass runs inside draw_start/draw_end. Timing
 * comes from the global timer set (runtime/timer.h) on the tick clock (platform/clock.h).
 */
#include "terminal/update.h"

#include "platform/clock.h"
#include "runtime/timer.h"
#include "terminal/display_events.h"
#include "terminal/paint.h"
#include "terminal/screen_lines.h"
#include "terminal/term_window.h"
#include "terminal/terminal.h"

namespace {

void deliver_window_requests(Terminal *term)
{
    TermWin *win = term->win;
    if (term->move_pending) {
        term->move_pending = false;
        win->vt->move(win, term->move_x, term->move_y);
    }
    if (term->win_resize_pending == WIN_RESIZE_NEED_SEND) {
        term->win_resize_pending = WIN_RESIZE_AWAIT_REPLY;
        if (term->request_kind == WIN_REQUEST_RESIZE_CHARS)
            win->vt->request_resize(win, term->request_w, term->request_h);
        else if (term->request_kind == WIN_REQUEST_RESIZE_PIXELS)
            win->vt->request_resize_pixels(win, term->request_w, term->request_h);
    }
    if (term->zorder_pending) {
        term->zorder_pending = false;
        win->vt->set_zorder(win, term->zorder_value);
    }
    if (term->minimise_pending) {
        term->minimise_pending = false;
        win->vt->set_minimised(win, term->minimise_value);
    }
    if (term->maximise_pending) {
        term->maximise_pending = false;
        win->vt->set_maximised(win, term->maximise_value);
    }
}

void deliver_titles_pointer_palette(Terminal *term)
{
    TermWin *win = term->win;
    if (term->window_title_pending) {
        term->window_title_pending = false;
        win->vt->set_title(win, term->window_title, term->window_title_codepage);
    }
    if (term->icon_title_pending) {
        term->icon_title_pending = false;
        win->vt->set_icon_title(win, term->icon_title, term->icon_title_codepage);
    }
    if (term->pointer_shape_due) {
        term->pointer_shape_due = false;
        win->vt->set_raw_mouse_mode_pointer(win, term->pointer_shape_raw);
    }
    if (term->refresh_pending) {
        term->refresh_pending = false;
        win->vt->refresh(win);
    }
    if (term->palette_due) {
        term->palette_due = false;
        win->vt->palette_set(win, term->palette_due_from,
                             term->palette_due_to - term->palette_due_from,
                             term->live_palette + term->palette_due_from);
    }
}

void start_cooldown(Terminal *term)
{
    term->update_cooling = true;
    term->update_cooling_end = schedule_timer(UPDATE_COOLDOWN_MS, term->timer_callback, term);
}

}  // namespace

void term_update(Terminal *term)
{
    TermWin *win = term->win;
    term->update_wanted = false;
    deliver_window_requests(term);
    deliver_titles_pointer_palette(term);

    if (!win->vt->draw_start(win))
        return;
    if (term->scrollbar_due) {
        term->scrollbar_due = false;
        const int sb = sblines(term);
        win->vt->set_scrollbar(win, sb + term->rows, sb + term->view_offset, term->rows);
    }
    do_paint(term);
    win->vt->set_cursor_pos(win, term->curs.x, term->curs.y - term->view_offset);
    win->vt->draw_end(win);
}

void term_update_callback(Terminal *term)
{
    if (!term->update_wanted || term->update_cooling)
        return;
    term_update(term);
    start_cooldown(term);
}

void term_timer(Terminal *term, uint64_t now)
{
    if (term->text_blink_armed && now == term->text_blink_at) {
        term->text_blink_armed = false;
        term->text_blink_phase = !term->text_blink_phase;
        term->update_wanted = true;
        if (term->text_blinks)
            term_schedule_tblink(term);
        else
            term->text_blink_phase = 1;
    }
    if (term->cursor_blink_armed && now == term->cursor_blink_at) {
        term->cursor_blink_armed = false;
        term->cursor_blink_phase = !term->cursor_blink_phase;
        term->update_wanted = true;
        if (term->blink_cur && term->window_focused)
            term_schedule_cblink(term);
        else
            term->cursor_blink_phase = 1;
    }
    if (term->visual_bell_on && now == term->visual_bell_until) {
        term->visual_bell_on = false;
        term->update_wanted = true;
    }
    if (term->update_cooling) {
        if (now != term->update_cooling_end)
            return;
        term->update_cooling = false;
    }
    if (term->update_wanted) {
        term_update(term);
        start_cooldown(term);
    }
}

void term_schedule_tblink(Terminal *term)
{
    if (term->text_blinks) {
        if (!term->text_blink_armed) {
            term->text_blink_at = schedule_timer(TEXT_BLINK_MS, term->timer_callback, term);
            term->text_blink_armed = true;
        }
    } else {
        term->text_blink_phase = 1;
    }
}

void term_schedule_vbell(Terminal *term, bool already_started, uint64_t start_time)
{
    const uint64_t now = getticks();
    const uint64_t start = already_started ? start_time : now;
    const int64_t remaining = int64_t(start + VISUAL_BELL_MS - now);
    if (remaining <= 0) {
        term->visual_bell_on = false;
        return;
    }
    term->visual_bell_on = true;
    term->visual_bell_until = schedule_timer(int(remaining), term->timer_callback, term);
}
