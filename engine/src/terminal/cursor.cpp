/*
 * Cursor movement, saving and restoring the cursor, and switching between the main and the
 * alternate screen, which exchanges the line stores and every per-screen state item with its
 * slot in term_screens::alt (edit.h).
 */
#include "terminal/edit.h"

#include <algorithm>
#include <utility>

#include "terminal/display_events.h"
#include "terminal/parser.h"
#include "terminal/screen_lines.h"
#include "terminal/screen_state.h"
#include "terminal/terminal.h"

void place_cursor(Terminal *term, int x, int y, region_clip clip)
{
    x = std::clamp(x, 0, term->cols - 1);
    if (clip != CLIP_NONE) {
        const bool always = clip == CLIP_ALWAYS;
        if ((always || term->curs.y >= term->region_top) && y < term->region_top)
            y = term->region_top;
        if ((always || term->curs.y <= term->region_bottom) && y > term->region_bottom)
            y = term->region_bottom;
    }
    y = std::clamp(y, 0, term->rows - 1);
    term->curs = term_pos{y, x};
    term->wrap_due = false;
}

void move(Terminal *term, int x, int y, region_clip clip)
{
    place_cursor(term, x, y, clip);
    seen_disp_event(term);
}

void save_cursor(Terminal *term, bool save)
{
    term_saved_state &s = term->saved;
    if (save) {
        s = term_saved_state{term->curs,        term->pen_attrs, term->pen_truecolour,
                             term->active_slot, term->utf_mode,  term->wrap_due,
                             term->charset_slots[term->active_slot], term->sco_charset_mode};
        return;
    }
    term->curs.x = std::clamp(s.curs.x, 0, term->cols - 1);
    term->curs.y = std::clamp(s.curs.y, 0, term->rows - 1);
    term->pen_attrs = s.attrs;
    term->pen_truecolour = s.tc;
    term->active_slot = s.active_slot;
    term->charset_slots[term->active_slot] = s.charset;
    term->utf_mode = s.utf_mode;
    // A wrap is only pending in the last column.
    term->wrap_due = s.wrap_due && term->curs.x == term->cols - 1;
    term->sco_charset_mode = s.sco_charset_mode;
    term_update_run_path(term);
    set_erase_char(term);
    seen_disp_event(term);
}

void swap_screen(Terminal *term, bool which, bool reset, bool keep_cursor)
{
    if (!which)
        reset = false;
    if (which == term->showing_alternate)
        return;
    const bool virtual_rows = term->erase_to_scrollback && term->alternate_screen;

    // The hidden main screen's rows stop counting as scrollback when it is shown again.
    if (virtual_rows && !which && term->view_offset < 0)
        term->view_offset = std::min(term->view_offset + term->alt_sblines, 0);

    term->showing_alternate = which;
    term->lines_touched = true;
    std::swap(term->screen, term->alternate_screen);
    term->alt_sblines =
        term->alternate_screen ? find_last_nonempty_line(term, term->alternate_screen) + 1 : 0;

    // The hidden screen's slots always take the current values; the current ones take the
    // hidden screen's unless the new screen is reset to what is shown now.
    term_screen_slots &shown = *term;
    if (reset) {
        term->alt = shown;
    } else {
        const term_pos cursor = shown.curs;
        std::swap(shown, term->alt);
        if (keep_cursor)
            shown.curs = cursor;
        term_update_run_path(term);
    }

    if (virtual_rows && which && term->view_offset < 0)
        term->view_offset = std::max(term->view_offset - term->alt_sblines, -sblines(term));

    if (reset)
        erase_lots(term, false, true, true);
    seen_disp_event(term);
}
