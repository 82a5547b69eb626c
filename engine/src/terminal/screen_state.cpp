/*
 * Initial and power-on values of the screen state (edit.h, screen_state.h), read partly from the
 * terminal's Conf (conf/conf.h), and the release of its line stores (base/ring.h).
 */
#include "terminal/screen_state.h"

#include "base/memory.h"
#include "base/ring.h"
#include "conf/conf.h"
#include "terminal/parser.h"
#include "terminal/scrollback_store.h"
#include "terminal/screen_lines.h"
#include "terminal/term_line.h"
#include "terminal/terminal.h"

namespace {

constexpr term_saved_state power_on_saved = {
    {0, 0}, ATTR_DEFAULT_COLOURS, truecolour_none, 0, false, false, CHARSET_ASCII,
    SCO_CHARSET_OFF};

void free_store(ring *&store, void (*free_item)(void *))
{
    if (!store)
        return;
    while (void *item = ring_remove(store, 0))
        free_item(item);
    freering(store);
    store = nullptr;
}

void free_line_item(void *item) { freeline(static_cast<term_line *>(item)); }

}  // namespace

void term_screen_init(Terminal *term)
{
    term->rows = term->cols = -1;
    term->erase_cell = blank_cell;
    term->trusted = true;
}

void power_on_screen_state(Terminal *term)
{
    term->curs = term_pos{0, 0};
    term->wrap_due = false;
    term->region_top = 0;
    term->region_bottom = term->rows - 1;
    term->dec_om = conf_get_bool(term->conf, CONF_DECOriginMode);
    term->wrap = conf_get_bool(term->conf, CONF_AutoWrapMode);
    term->insert_mode = false;
    term->active_slot = 0;
    term->charset_slots[0] = term->charset_slots[1] = CHARSET_ASCII;
    term->utf_mode = false;
    term->sco_charset_mode = SCO_CHARSET_OFF;
    term->saved = power_on_saved;
    term->alt = term_screen_slots{{0, 0},  term->region_top, term->region_bottom, term->dec_om,
                                  term->wrap, false, false, 0, false, SCO_CHARSET_OFF,
                                  power_on_saved};
    if (term->tab_stops)
        for (int i = 0; i < term->cols; i++)
            term->tab_stops[i] = i % TAB_STOP_EVERY == 0;

    term->reset_attrs = term->pen_attrs = ATTR_DEFAULT_COLOURS;
    term->pen_truecolour = truecolour_none;
    term->bce_enabled = conf_get_bool(term->conf, CONF_BCE);
    term->erase_cell = blank_cell;
    term_update_run_path(term);
}

void copy_screen_settings_from_conf(Terminal *term)
{
    term->erase_to_scrollback = conf_get_bool(term->conf, CONF_EraseToScrollback);
    term->scroll_on_disp = conf_get_bool(term->conf, CONF_ScrollOnDisp);
    term->cjk_ambig_wide = conf_get_bool(term->conf, CONF_CJKAmbigWide);
}

void set_erase_char(Terminal *term)
{
    term->erase_cell = blank_cell;
    if (term->bce_enabled) {
        term->erase_cell.attr = (blank_cell.attr & ~uint64_t(ATTR_COLOURS)) |
                                (term->pen_attrs & ATTR_COLOURS);
        term->erase_cell.tc.bg = term->pen_truecolour.bg;
    }
}

void term_screen_free(Terminal *term)
{
    free_store(term->screen, free_line_item);
    free_store(term->alternate_screen, free_line_item);
    scrollback_free(term->scrollback);
    term->scrollback = nullptr;
    sfree(term->tab_stops);
    term->tab_stops = nullptr;
}
