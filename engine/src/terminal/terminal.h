/*
 * The emulator's state, `Terminal`: line stores, cursor and modes, the pen, and the pieces of
 * selection and display state the screen model touches. Each group names the file that owns
 * its behaviour; the parser, paint pass, selection and lifecycle add their own groups here.
 */
#pragma once

#include "runtime/callback.h"
#include "runtime/timer.h"
#include "terminal/term_cell.h"
#include "terminal/term_pos.h"

#include <cstdint>

struct Conf;
struct LogContext;
struct tree234;
struct term_line;

/* What save_cursor keeps (DECSC) and gives back (DECRC). */
struct term_saved_state {
    term_pos curs;
    uint32_t attrs;
    truecolour tc;
    int active_slot;
    bool utf_mode;
    bool wrap_due;
    uint32_t charset; /* of the active slot */
    int sco_charset_mode;
};

/* The state each screen has of its own. The shown screen's is in Terminal's fields of the same
 * names; the hidden screen's waits here, and swap_screen exchanges them. */
struct term_screen_slots {
    term_pos curs;
    int region_top, region_bottom;
    bool dec_om, wrap, wrap_due, insert_mode;
    int active_slot;
    bool utf_mode;
    int sco_charset_mode;
    term_saved_state saved;
};

/* Values of charset_slots[] and term_saved_state::charset are the CHARSET_* tags. */
constexpr int SCO_CHARSET_OFF = 0, SCO_CHARSET_ON = 1, SCO_CHARSET_HIGH_BIT = 2;

struct Terminal {
    Conf *conf;
    LogContext *logctx; /* the session log, when one is open */

    /* Line stores (screen_lines.h, screen_state.h). */
    int rows, cols; /* rows is -1 until the first resize */
    int savelines;  /* scrollback capacity */
    tree234 *screen;           /* rows term_line, row 0 at the top */
    tree234 *alternate_screen; /* the screen not shown, main or alternate */
    tree234 *scrollback;       /* compressed_line, oldest first, at most savelines */
    int tempsblines; /* newest scrollback lines that a shrinking screen pushed there */
    int alt_sblines; /* lines of the hidden screen up to its last non-empty one */
    bool showing_alternate;
    int view_offset; /* 0 at the bottom, negative into the scrollback */

    /* The shown screen's cursor and modes (edit.h); the hidden screen's are in alt. */
    term_pos curs;
    bool wrap_due; /* the next printable character wraps first */
    int region_top, region_bottom; /* scrolling region, inclusive */
    bool dec_om;      /* origin mode */
    bool wrap;        /* autowrap */
    bool insert_mode;
    int active_slot; /* G0 or G1 */
    uint32_t charset_slots[2];
    bool utf_mode; /* ESC % G */
    int sco_charset_mode;
    term_saved_state saved;
    term_screen_slots alt;
    unsigned char *tab_stops; /* one flag per column */

    /* The pen (screen_state.h). */
    uint32_t pen_attrs;
    truecolour pen_truecolour;
    uint32_t reset_attrs; /* what SGR 0 returns to */
    term_cell erase_cell; /* blank_cell, in the pen's colours under background-colour erase */
    bool bce_enabled;

    /* Configuration the screen model reads on every use, cached from conf. */
    bool erase_to_scrollback;
    bool scroll_on_disp;
    bool cjk_ambig_wide;
    bool trusted; /* output is currently trusted */

    /* Parser state that changes how characters are placed. */
    bool vt52_active;

    /* The selection (selection.h), in screen coordinates. */
    int selection_state;
    term_pos selstart, selend, selection_anchor;

    /* Display state the screen model signals (display_events.h). */
    term_line **shown_lines; /* the display copy: rows lines, or null before the first resize */
    bool update_wanted;
    bool scrollbar_due;
    bool window_focused;
    bool blink_cur; /* cursor blinking configured */
    int cursor_blink_phase; /* 1: cursor visible */
    bool cursor_blink_armed;
    uint64_t cursor_blink_at;
    /* The paint pass's entry points, installed with the terminal: the update callback (ctx is
     * the terminal) and the timer that blinks, ends the visual bell and cools updates down. */
    IdempotentCallback update_callback;
    timer_fn_t timer_callback;
};
