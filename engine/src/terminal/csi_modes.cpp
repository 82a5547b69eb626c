/*
 * Modes: the DEC private modes (CSI ? n h / l) and the ANSI modes (CSI n h / l). Most set a
 * flag of term_modes (parser.h) that the encoders and the paint
 * pass read; DECCOLM requests a resize and the screen modes switch screens (edit.h).
 */
#include "terminal/parser.h"

#include "platform/clock.h"
#include "terminal/display_events.h"
#include "terminal/edit.h"
#include "terminal/mouse.h"
#include "terminal/selection.h"
#include "terminal/update.h"

namespace {

void to_bottom(Terminal *term)
{
    if (term->scroll_on_disp)
        term->view_offset = 0;
}

void set_vt52(Terminal *term, bool vt52)
{
    term->vt52_active = vt52;
    term->vt52_bold_on = false;
    term_update_run_path(term);
    term->text_blinks = vt52 ? false : term->blink_text;
    term_schedule_tblink(term);
}

/* DECCOLM: 132 or 80 columns, with the screen cleared and the margins reset. */
void set_columns_132(Terminal *term, bool wide)
{
    selection_clear(term);
    if (!term->no_remote_resize)
        term_request_resize(term, wide ? 132 : 80, term->rows);
    term->columns_132 = wide;
    term->region_top = term->alt.region_top = 0;
    term->region_bottom = term->alt.region_bottom = term->rows - 1;
    move(term, 0, 0, CLIP_NONE);
    erase_lots(term, false, true, true);
}

/* DECSCNM. Switched off again within the visual bell's time, the reverse display lasts that
 * long from the switch-on, so that a quick on-off is always seen as a flash. */
void set_reverse_screen(Terminal *term, bool on)
{
    const uint64_t now = getticks();
    if (on && !term->reverse_screen)
        term->reverse_since = now;
    else if (!on && term->reverse_screen && now - term->reverse_since < VISUAL_BELL_MS)
        term_schedule_vbell(term, true, term->reverse_since);
    term->reverse_screen = on;
    seen_disp_event(term);
}

/* 47 and 1047: the alternate screen, unless NoAltScreen keeps the main one. */
void show_alternate(Terminal *term, bool alternate, bool reset_and_keep)
{
    selection_clear(term);
    swap_screen(term, alternate && !term->no_alt_screen, reset_and_keep, reset_and_keep);
    to_bottom(term);
}

void dec_mode(Terminal *term, int mode, bool state)
{
    const bool other = compat(term, COMPAT_OTHER);
    switch (mode) {
    case 1: term->cursor_keys_app = state; break;
    case 2: set_vt52(term, !state); break;
    case 3: set_columns_132(term, state); break;
    case 5: set_reverse_screen(term, state); break;
    case 6: term->dec_om = state; break;
    case 7:
        term->wrap = state;
        if (!state)
            term->wrap_due = false;
        break;
    case 8: term->autorepeat_off = !state; break;
    case 25:
        if (other || compat(term, COMPAT_VT220)) {
            term->cursor_shown = state;
            seen_disp_event(term);
        }
        break;
    case 47:
        if (other)
            show_alternate(term, state, false);
        break;
    case 1000:
    case 1002:
    case 1003:
        term->mouse_tracking = state ? (mode == 1000 ? 1 : mode == 1002 ? 2 : 3) : 0;
        term_update_raw_mouse_mode(term);
        break;
    case 1006: term->mouse_sgr = state; break;
    case 1015: term->mouse_urxvt = state; break;
    case 1047:
        if (other)
            show_alternate(term, state, true);
        break;
    case 1048:
        if (!term->no_alt_screen)
            save_cursor(term, state);
        if (!state)
            seen_disp_event(term);
        break;
    case 1049:
        if (state && !term->no_alt_screen)
            save_cursor(term, true);
        if (!state)
            seen_disp_event(term);
        if (!other)
            break;
        show_alternate(term, state, state);
        if (!state && !term->no_alt_screen)
            save_cursor(term, false);
        break;
    case 2004: term->bracketed_paste = state; break;
    default: break;
    }
}

void ansi_mode(Terminal *term, int mode, bool state)
{
    switch (mode) {
    case 4:
        if (compat(term, COMPAT_VT102)) {
            term->insert_mode = state;
            term_update_run_path(term);
        }
        break;
    case 12: term->local_echo = !state; break;
    case 20: term->newline_mode = state; break;
    case 34:
        if (compat(term, COMPAT_OTHER) || compat(term, COMPAT_VT220))
            term->block_cursor = !state;
        break;
    default: break;
    }
}

}  // namespace

void toggle_mode(Terminal *term, int mode, bool query, bool state)
{
    if (query)
        dec_mode(term, mode, state);
    else
        ansi_mode(term, mode, state);
}
