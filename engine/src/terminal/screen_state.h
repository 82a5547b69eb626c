/*
 * The screen state's life: its values in a new record and at power-on, the erase cell that
 * follows the pen, the cached configuration the screen model reads, and freeing the stores.
 * The terminal's lifecycle calls these; resizing creates the lines themselves.
 */
#pragma once

#include <cstdint>

#include "terminal/term_cell.h"

struct Terminal;

/* The pen. */
struct term_pen {
    uint32_t pen_attrs;
    truecolour pen_truecolour;
    uint32_t reset_attrs; /* what SGR 0 returns to */
    term_cell erase_cell; /* blank_cell, in the pen's colours under background-colour erase */
    bool bce_enabled;
};

/* Configuration the screen model reads on every use, cached from conf; and the trust. */
struct term_screen_settings {
    bool erase_to_scrollback;
    bool scroll_on_disp;
    bool cjk_ambig_wide;
    bool trusted; /* output is currently trusted */
};

/* Power-on and newly added columns get a tab stop every this many columns. */
constexpr int TAB_STOP_EVERY = 8;

/* No screen yet (rows and columns -1), the erase cell blank, output trusted. */
void term_screen_init(Terminal *term);
/* Cursors, regions, tab stops, modes, character sets and pen of both screens to their power-on
 * values; origin mode, autowrap and background-colour erase come from the configuration. */
void power_on_screen_state(Terminal *term);
/* EraseToScrollback, ScrollOnDisp and CJKAmbigWide into their cached fields. */
void copy_screen_settings_from_conf(Terminal *term);
/* The erase cell for the current pen: blank, but with the pen's colours and background
 * truecolour while background-colour erase is on. */
void set_erase_char(Terminal *term);
/* Frees every line of the three stores, the stores and the tab stops. */
void term_screen_free(Terminal *term);
