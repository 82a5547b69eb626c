/*
 * A terminal's life: creation on a configuration, the window and its character-set tables,
 * power-on resets, reconfiguration, resizing and freeing, and the small hooks through which
 * the bridge hands over focus, trust and the session log.
 */
#pragma once

struct Conf;
struct LogContext;
struct TermWin;
struct Terminal;
struct line_charset_tables;

/* Configuration cached by term_copy_stuff_from_conf, besides the screen model's
 * (screen_state.h) and the parser's (parser.h). */
struct term_conf_cache {
    bool ansi_colour, xterm_256_colour, true_colour;
    bool no_arabic_shaping, no_bidi;
    bool no_bracketed_paste;
    bool bksp_is_delete;
    int funky_type, sharrow_type; /* LinuxFunctionKeys, ShiftedArrowKeys */
    bool nethack_keypad, rxvt_homeend, no_applic_c, no_applic_k;
    int logtype;
    bool mouse_override, no_mouse_rep;
    bool rawcnp;
    bool rect_select;
    bool scroll_on_key;
};

/* A terminal with its own copy of conf and no screen yet (the first term_size makes it). */
Terminal *term_init(Conf *conf, const line_charset_tables *tables, TermWin *win);
/* Frees the terminal and everything it owns; its timers and queued callbacks go with it. */
void term_free(Terminal *term);

/* Modes, pens, character sets and the hidden screen back to power-on values; clear erases the
 * shown screen too. Scrollback and palette survive. */
void power_on(Terminal *term, bool clear);
/* power_on, then the view back to the bottom, no selection, and an update at once. */
void term_pwron(Terminal *term, bool clear);

/* Caches the configuration values the emulator reads on every use. */
void term_copy_stuff_from_conf(Terminal *term);
/* Applies a new configuration (copied). */
void term_reconfig(Terminal *term, Conf *conf);
/* New screen size and scrollback capacity; lines are kept, not reflowed. */
void term_size(Terminal *term, int newrows, int newcols, int newsavelines);

/* Focus decides whether the cursor blinks; it schedules no repaint. */
void term_set_focus(Terminal *term, bool focus);
void term_set_trust_status(Terminal *term, bool trusted);
/* The session log the parser writes to, or none. */
void term_provide_logctx(Terminal *term, LogContext *logctx);
