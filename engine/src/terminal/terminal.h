/*
 * The emulator's state, `Terminal`: what it talks to, and the groups of state each owning unit
 * declares in its own header (the line stores, the screens' cursors and modes, the pen, the
 * parser, selection, paste, mouse, display, update, paint, palette and cached configuration).
 * Terminal derives from them all, so every field is reached as term->field.
 */
#pragma once

#include "terminal/copy.h"
#include "terminal/display_events.h"
#include "terminal/edit.h"
#include "terminal/lifecycle.h"
#include "terminal/mouse.h"
#include "terminal/paint.h"
#include "terminal/palette.h"
#include "terminal/parser.h"
#include "terminal/paste.h"
#include "terminal/screen_lines.h"
#include "terminal/screen_state.h"
#include "terminal/selection.h"
#include "terminal/update.h"

struct Conf;
struct LogContext;
struct TermWin;
struct line_charset_tables;

/* The reply channel to the child: the bridge's output queue (ldisc is its context). */
using ldisc_send_fn = void (*)(void *ldisc, const void *data, int len, bool interactive);

struct Terminal : term_line_stores,
                  term_screens,
                  term_pen,
                  term_screen_settings,
                  term_parser,
                  term_bell_state,
                  term_printer,
                  term_parser_settings,
                  term_titles,
                  term_modes,
                  term_window_requests,
                  term_selection,
                  term_local_clipboard,
                  term_paste,
                  term_mouse_state,
                  term_display_state,
                  term_update_state,
                  term_paint_cache,
                  term_palette,
                  term_conf_cache {
    Conf *conf;
    LogContext *logctx; /* the session log, when one is open */

    /* What the terminal talks to, set when it is made: the window it draws on and reports to
     * (term_window.h), the tables received bytes are read through (charset/line_charset.h),
     * and where replies go; with no ldisc_send, replies are dropped. */
    TermWin *win;
    const line_charset_tables *ucsdata;
    ldisc_send_fn ldisc_send;
    void *ldisc;
};
