/*
 * term_reconfig (lifecycle.h): a new configuration replaces the terminal's copy; modes that
 * follow a changed setting take its new value, restrictions newly switched on apply at once,
 * changed colours reset the palette (palette.h) keeping colours set by sequences.
 */
#include "terminal/lifecycle.h"

#include "base/memory.h"
#include "base/strutils.h"
#include "charset/line_charset.h"
#include "conf/conf.h"
#include "terminal/bidi_line.h"
#include "terminal/display_events.h"
#include "terminal/edit.h"
#include "terminal/mouse.h"
#include "terminal/palette.h"
#include "terminal/parser.h"
#include "terminal/screen_state.h"
#include "terminal/terminal.h"
#include "terminal/update.h"

#include <cstring>

namespace {

constexpr int COLOUR_SUBKEYS = 3 * int(CONF_NCOLOURS);

bool bool_changed(Conf *a, Conf *b, ConfKey key)
{
    return conf_get_bool(a, key) != conf_get_bool(b, key);
}

bool subkeys_changed(Conf *a, Conf *b, ConfKey key, int count)
{
    for (int i = 0; i < count; i++)
        if (conf_get_int_int(a, key, i) != conf_get_int_int(b, key, i))
            return true;
    return false;
}

/* Whether a setting that decides the tables rows are shown through (charset/line_charset.h)
 * changed: the display order cached for a row was worked out through the old ones. */
bool display_tables_changed(Conf *a, Conf *b)
{
    return strcmp(conf_get_str(a, CONF_LineCodePage), conf_get_str(b, CONF_LineCodePage)) != 0 ||
           bool_changed(a, b, CONF_UTF8Override) || bool_changed(a, b, CONF_RawCNP) ||
           conf_get_int(a, CONF_FontVTMode) != conf_get_int(b, CONF_FontVTMode);
}

void set_window_title(Terminal *term, const char *title)
{
    sfree(term->window_title);
    term->window_title = dupstr(title);
    term->window_title_codepage = CP_UTF8;
    term->window_title_pending = true;
}

/* Only ASCII through G0 and G1, no SCO set, no UTF-8 mode, on either screen. */
void drop_remote_charsets(Terminal *term)
{
    term->charset_slots[0] = term->charset_slots[1] = CHARSET_ASCII;
    term->sco_charset_mode = term->alt.sco_charset_mode = SCO_CHARSET_OFF;
    term->utf_mode = term->alt.utf_mode = false;
    term_update_run_path(term);
}

}  // namespace

void term_reconfig(Terminal *term, Conf *conf)
{
    term->lines_touched = true; /* the line tables and the bidi cache may change */
    Conf *old = term->conf;
    const bool wrap_changed = bool_changed(old, conf, CONF_AutoWrapMode);
    const bool origin_changed = bool_changed(old, conf, CONF_DECOriginMode);
    const bool bce_changed = bool_changed(old, conf, CONF_BCE);
    const bool blink_changed = bool_changed(old, conf, CONF_BlinkText);
    const bool words_changed = subkeys_changed(old, conf, CONF_Wordness, 256);
    const bool colours_changed = subkeys_changed(old, conf, CONF_Colour, COLOUR_SUBKEYS);
    if (bool_changed(old, conf, CONF_DisableArabicShaping) ||
        bool_changed(old, conf, CONF_DisableBidi) || display_tables_changed(old, conf))
        bidi_cache_clear(term);
    if (strcmp(conf_get_str(old, CONF_WinTitle), conf_get_str(conf, CONF_WinTitle)) != 0)
        set_window_title(term, conf_get_str(conf, CONF_WinTitle));
    term->conf = conf_copy(conf);
    conf_free(old);
    conf = term->conf;

    if (wrap_changed) {
        term->wrap = term->alt.wrap = conf_get_bool(conf, CONF_AutoWrapMode);
        if (!term->wrap)
            term->wrap_due = term->alt.wrap_due = false;
    }
    if (origin_changed)
        term->dec_om = term->alt.dec_om = conf_get_bool(conf, CONF_DECOriginMode);
    if (bce_changed) {
        term->bce_enabled = conf_get_bool(conf, CONF_BCE);
        set_erase_char(term);
    }
    if (blink_changed)
        term->text_blinks = conf_get_bool(conf, CONF_BlinkText);
    if (words_changed)
        for (int i = 0; i < 256; i++)
            term->word_class_table[i] = conf_get_int_int(conf, CONF_Wordness, i);
    if (conf_get_bool(conf, CONF_NoAltScreen))
        swap_screen(term, false, false, false);
    if (conf_get_bool(conf, CONF_NoRemoteCharset))
        drop_remote_charsets(term);
    if (!*conf_get_str(conf, CONF_Printer))
        term_print_finish(term);
    if (colours_changed)
        palette_reset(term, true);

    term_copy_stuff_from_conf(term);
    term_update_raw_mouse_mode(term); /* NoMouseReporting may have changed */
    term_schedule_tblink(term);
    term_schedule_cblink(term);
    term_schedule_update(term);
}
