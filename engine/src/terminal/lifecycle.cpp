/*
 * Creating, resetting and freeing a terminal (lifecycle.h), and the configuration cache. The
 * screen half comes from screen_state.h, the palette from palette.h, the update callback and
 * timer from update.h; power-on erases through the editing primitives of edit.h.
 */
#include "terminal/lifecycle.h"

#include "base/memory.h"
#include "bidi/bidi.h"
#include "conf/conf.h"
#include "runtime/callback.h"
#include "runtime/timer.h"
#include "terminal/bidi_line.h"
#include "terminal/display_events.h"
#include "terminal/copy.h"
#include "terminal/edit.h"
#include "terminal/mouse.h"
#include "terminal/screen_lines.h"
#include "terminal/screen_state.h"
#include "terminal/paint.h"
#include "terminal/parser.h"
#include "terminal/paste.h"
#include "terminal/selection.h"
#include "terminal/term_line.h"
#include "terminal/term_window.h"
#include "terminal/terminal.h"
#include "terminal/update.h"

namespace {

void update_callback_fn(void *ctx) { term_update_callback(static_cast<Terminal *>(ctx)); }
void timer_fn(void *ctx, uint64_t now) { term_timer(static_cast<Terminal *>(ctx), now); }

/* Erases the hidden screen (by showing it) and, when asked, the shown one; the cursor goes
 * below the last line still holding text, scrolling a full screen up by one. */
void power_on_screen_contents(Terminal *term, bool clear)
{
    if (!term->screen)
        return;
    swap_screen(term, true, false, false);
    erase_lots(term, false, true, true);
    swap_screen(term, false, false, false);
    if (clear)
        erase_lots(term, false, true, true);
    int row = find_last_nonempty_line(term, term->screen) + 1;
    if (row >= term->rows) {
        row = term->rows - 1;
        scroll(term, 0, term->rows - 1, 1, true);
    }
    term->curs = term_pos{row, 0};
}

}  // namespace

Terminal *term_init(Conf *conf, const line_charset_tables *tables, TermWin *win)
{
    Terminal *term = snew(Terminal);
    smemclr(term, sizeof(*term));
    term->win = win;
    term->ucsdata = tables;
    term->conf = conf_copy(conf);
    term->update_callback = IdempotentCallback{update_callback_fn, term, false};
    term->timer_callback = timer_fn;

    term->window_focused = true;
    const int local = CLIP_LOCAL; /* mouse selections to the local store; no paste clipboard */
    term_set_selection_clipboards(term, &local, 1);
    term_parser_init(term);
    term_copy_stuff_from_conf(term);
    term_screen_init(term);
    term->text_blink_phase = term->cursor_blink_phase = 1;
    power_on(term, true);

    term->bidi_ctx = bidi_new_context();
    palette_reset(term, false);
    return term;
}

void term_free(Terminal *term)
{
    expire_timer_context(term);
    delete_callbacks_for_context(term);
    free_shown_lines(term);
    term_screen_free(term);
    bidi_cache_free(term);
    sfree(term->paint_cells);
    sfree(term->paint_sources);
    sfree(term->paint_chars);
    bidi_free_context(term->bidi_ctx);
    term_paste_free(term);
    term_free_local_clipboard(term);
    term_parser_free(term);
    conf_free(term->conf);
    sfree(term);
}

void power_on(Terminal *term, bool clear)
{
    term->lines_touched = true;
    if (term->showing_alternate)
        swap_screen(term, false, false, false);
    power_on_screen_state(term);
    term->utf8_decoder = term_utf8_decoder{};
    term_update_run_path(term);
    term_print_finish(term);

    term->reverse_screen = false;
    term->visual_bell_on = false;
    term->cursor_shown = true;
    term->block_cursor = false;
    term->cursor_keys_app = conf_get_bool(term->conf, CONF_ApplicationCursorKeys);
    term->keypad_app = conf_get_bool(term->conf, CONF_ApplicationKeypad);
    term->text_blinks = conf_get_bool(term->conf, CONF_BlinkText);

    power_on_mouse_state(term);
    term->bracketed_paste = false;
    term->local_echo = false;
    for (int i = 0; i < 256; i++)
        term->word_class_table[i] = conf_get_int_int(term->conf, CONF_Wordness, i);

    power_on_screen_contents(term, clear);

    term_schedule_tblink(term);
    term_schedule_cblink(term);
    term_schedule_update(term);
}

void term_pwron(Terminal *term, bool clear)
{
    power_on(term, clear);
    term->view_offset = 0;
    term->scrollbar_due = true;
    selection_clear(term);
    term_update(term);
}

void term_copy_stuff_from_conf(Terminal *term)
{
    Conf *conf = term->conf;
    copy_screen_settings_from_conf(term);
    copy_parser_settings_from_conf(term);
    term->ansi_colour = conf_get_bool(conf, CONF_ANSIColour);
    term->xterm_256_colour = conf_get_bool(conf, CONF_Xterm256Colour);
    term->true_colour = conf_get_bool(conf, CONF_TrueColour);
    term->no_arabic_shaping = conf_get_bool(conf, CONF_DisableArabicShaping);
    term->no_bidi = conf_get_bool(conf, CONF_DisableBidi);
    term->no_bracketed_paste = conf_get_bool(conf, CONF_DisableBracketedPaste);
    term->bksp_is_delete = conf_get_bool(conf, CONF_BackspaceIsDelete);
    term->blink_cur = conf_get_bool(conf, CONF_BlinkCur);
    term->funky_type = conf_get_int(conf, CONF_LinuxFunctionKeys);
    term->sharrow_type = conf_get_int(conf, CONF_ShiftedArrowKeys);
    term->nethack_keypad = conf_get_bool(conf, CONF_NetHackKeypad);
    term->rxvt_homeend = conf_get_bool(conf, CONF_RXVTHomeEnd);
    term->no_applic_c = conf_get_bool(conf, CONF_NoApplicationCursors);
    term->no_applic_k = conf_get_bool(conf, CONF_NoApplicationKeys);
    term->logtype = conf_get_int(conf, CONF_LogType);
    term->mouse_override = conf_get_bool(conf, CONF_MouseOverride);
    term->no_mouse_rep = conf_get_bool(conf, CONF_NoMouseReporting);
    term->rawcnp = conf_get_bool(conf, CONF_RawCNP);
    term->rect_select = conf_get_bool(conf, CONF_RectSelect);
    term->scroll_on_key = conf_get_bool(conf, CONF_ScrollOnKey);
}

void term_set_focus(Terminal *term, bool focus)
{
    term->window_focused = focus;
    if (focus && term->blink_cur) {
        term_schedule_cblink(term);
    } else {
        term->cursor_blink_phase = 1;
        term->cursor_blink_armed = false;
    }
}

void term_set_trust_status(Terminal *term, bool trusted) { term->trusted = trusted; }

void term_provide_logctx(Terminal *term, LogContext *logctx)
{
    term->logctx = logctx;
    term_update_run_path(term);
}
