/*
 * The emulator's state, `Terminal`: line stores, cursor and modes, the pen, and the pieces of
 * selection and display state the screen model touches. Each group names the file that owns
 * its behaviour; the parser, paint pass, selection and lifecycle add their own groups here.
 */
#pragma once

#include "base/bufchain.h"
#include "base/ring.h"
#include "runtime/callback.h"
#include "runtime/timer.h"
#include "terminal/palette.h"
#include "terminal/term_cell.h"
#include "terminal/term_pos.h"

#include <cstdint>

struct BidiContext;
struct Conf;
struct LogContext;
struct bidi_cache_entry;
struct bidi_char;
struct TermWin;
struct line_charset_tables;
struct term_line;
struct strbuf;
struct printer_job;
struct scrollback_arena;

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

/* What a paint pass reads besides the rows, the cursor and the window: a row that shows the
 * same line as at the last pass, away from the cursor, is skipped while these stay the same. */
struct term_paint_inputs {
    int rows, cols, view_offset;
    uint32_t reverse;
    int selection_state, selection_shape;
    int selection_bounds[4]; /* start row and column, end row and column */
    bool text_blinks, window_focused;
    int text_blink_phase;
    bool ansi_colour, xterm_256_colour, true_colour;
    const line_charset_tables *ucsdata;

    bool operator==(const term_paint_inputs &) const = default;
};

/* Sizes of the parser's fixed buffers. */
constexpr int TERM_MAX_PARAMS = 32;
constexpr int TERM_MAX_STRING = 2048;
/* "\x1b[?" and up to 31 ten-digit parameters with their separators, "c" and the NUL. */
constexpr int TERM_DA_REPLY_SIZE = 352;

/* A UTF-8 sequence being read: bytes still expected, its length, the value so far. */
struct term_utf8_decoder {
    int chars_left, size;
    uint32_t value;
};

enum win_resize_state : int {
    WIN_RESIZE_NO = 0,
    WIN_RESIZE_NEED_SEND = 1,   /* recorded, handed on at the next update */
    WIN_RESIZE_AWAIT_REPLY = 2, /* waiting for the application to complete it */
};
enum win_request_kind : int {
    WIN_REQUEST_RESIZE_CHARS = 0,
    WIN_REQUEST_RESIZE_PIXELS = 1,
    WIN_REQUEST_REPORT_POS = 2,
    WIN_REQUEST_REPORT_PIXELS = 3,
};

/* Most clipboards a finished mouse selection is written to. */
constexpr int MAX_SELECTION_CLIPBOARDS = 4;

/* Values of charset_slots[] and term_saved_state::charset are the CHARSET_* tags. */
constexpr int SCO_CHARSET_OFF = 0, SCO_CHARSET_ON = 1, SCO_CHARSET_HIGH_BIT = 2;

/* The reply channel to the child: the bridge's output queue (ldisc is its context). */
using ldisc_send_fn = void (*)(void *ldisc, const void *data, int len, bool interactive);

struct Terminal {
    Conf *conf;
    LogContext *logctx; /* the session log, when one is open */

    /* What the terminal talks to, set when it is made: the window it draws on and reports to
     * (term_window.h), the tables received bytes are read through (charset/line_charset.h),
     * and where replies go; with no ldisc_send, replies are dropped. */
    TermWin *win;
    const line_charset_tables *ucsdata;
    ldisc_send_fn ldisc_send;
    void *ldisc;

    /* Line stores (screen_lines.h, screen_state.h). */
    int rows, cols; /* rows is -1 until the first resize */
    int savelines;  /* scrollback capacity */
    ring *screen;           /* rows term_line, row 0 at the top */
    ring *alternate_screen; /* the screen not shown, main or alternate */
    ring *scrollback;       /* compressed_line, oldest first, at most savelines */
    scrollback_arena *scrollback_lines; /* where the scrollback's lines are stored */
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

    /* The byte parser (parser.h: term_out.cpp and the units it dispatches to). */
    bufchain pending_input; /* received, not yet parsed */
    bool parsing_now;       /* guards term_out against re-entry */
    bool fast_runs; /* runs of printable bytes and CSI parameters are taken whole (tests compare) */
    int parser_state;       /* a term_parser_state */
    uint32_t params[TERM_MAX_PARAMS]; /* CSI and OSC parameters; a missing one reads 0 */
    int param_count;
    int params_opened; /* the most parameters opened since the last clear: the rest read 0 */
    unsigned params_given; /* bit i: a digit was seen for parameter i+1 (i < 3) */
    int param_marker;      /* 0 none, 1 '?', else the byte; -1 when there were several */
    int string_kind;       /* a term_string_kind */
    char string_bytes[TERM_MAX_STRING + 1]; /* room for a terminating NUL */
    int string_length;
    term_utf8_decoder utf8_decoder;
    unsigned compat_classes; /* COMPAT_* bits in force */
    char da_reply[TERM_DA_REPLY_SIZE]; /* primary device attributes, NUL-terminated */
    uint32_t last_printed;             /* for REP; 0 until something is printed */
    strbuf *answerback;                /* ENQ's reply bytes, from Conf Answerback */
    bool vt52_active, vt52_bold_on;
    /* Bell overload: times of recent bells (oldest first) while BellOverload is on. */
    uint64_t *bell_times;
    size_t bell_count, bell_size;
    bool bell_overloaded;
    uint64_t last_bell;
    /* Print-controller mode (printer.cpp). */
    bool printing, print_only;
    int print_end_state; /* how much of the end-of-print sequence has been seen, 0-4 */
    bufchain printer_buf;
    printer_job *print_job;
    /* Configuration the parser reads, cached from conf (parser_state.cpp). */
    int beep; /* Beep: 0 none, 1 default, 2 visual */
    bool bell_overload;
    int bell_overload_n;
    int bell_overload_t, bell_overload_s; /* milliseconds */
    bool cr_implies_lf, lf_implies_cr;
    bool log_flush;
    bool no_alt_screen, no_dbackspace, no_remote_charset, no_remote_resize;
    bool no_remote_wintitle, no_remote_clearscroll;
    int remote_qtitle_action; /* 0 no reply, 1 empty title, 2 the title */
    bool utf8_linedraw;
    int term_width, term_height; /* what a 0 in a remote resize stands for */
    bool blink_text;
    /* Titles as raw bytes in their code page; the paint pass hands pending ones on. */
    char *window_title, *icon_title;
    int window_title_codepage, icon_title_codepage;
    bool window_title_pending, icon_title_pending;

    /* Modes set by CSI sequences (csi_*.cpp), read by the encoders. */
    bool cursor_keys_app, keypad_app;
    bool autorepeat_off;
    bool local_echo;
    bool newline_mode;
    bool block_cursor;
    bool cursor_shown;
    bool reverse_screen;
    uint64_t reverse_since;
    bool text_blinks;
    bool columns_132;
    int mouse_tracking; /* 0-3 */
    bool mouse_sgr, mouse_urxvt;
    bool bracketed_paste;

    /* Window requests from the remote side (csi_window.cpp); the paint pass hands them on. */
    int win_resize_pending; /* a win_resize_state */
    int request_kind;       /* a win_request_kind */
    int request_w, request_h; /* characters or pixels; -1 keeps the current pixel size */
    bool move_pending;
    int move_x, move_y;
    bool minimise_pending, minimise_value;
    bool maximise_pending, maximise_value;
    bool zorder_pending, zorder_value;
    bool refresh_pending;
    int window_x, window_y;             /* as last told by term_notify_window_pos */
    int window_pixel_w, window_pixel_h; /* as last told by term_notify_window_size_pixels */
    bool minimised;                     /* never told in this engine */

    /* The selection (selection.h), in screen coordinates. */
    int selection_state;
    int selection_shape; /* SELECTION_SHAPE_* */
    term_pos selstart, selend, selection_anchor;
    int word_class_table[256]; /* of character codes 0-255: Conf Wordness, or OSC W */
    int selection_unit;  /* SELECT_CHAR, SELECT_WORD or SELECT_LINE */
    int selection_clipboards[MAX_SELECTION_CLIPBOARDS]; /* where mouse selections go */
    int selection_clipboard_count;
    int paste_clipboard; /* where a paste click takes its text from */
    /* The local clipboard (copy.h): the last text copied to it, one attribute word and one
     * truecolour pair per character. */
    uint32_t *kept_selection_text;
    int *kept_selection_attrs;
    truecolour *kept_selection_colours;
    int kept_selection_length;

    /* A paste being sent (paste.h), one line per callback. */
    uint32_t *paste_text;
    int paste_length, paste_sent;
    bool paste_end_owed; /* the start marker went out; the end marker is still owed */

    /* Mouse reporting (mouse.h). */
    int raw_button_down; /* the raw button last reported pressed, MBT_NOTHING if none */
    int last_motion_x, last_motion_y; /* cell of the last motion report, -1 for none */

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

    /* The update and the paint pass (update.h, paint.cpp, bidi_line.cpp). */
    bool update_cooling; /* an update ran less than the cooldown ago */
    uint64_t update_cooling_end;
    bool pointer_shape_due;
    bool pointer_shape_raw; /* the raw-mouse pointer shape to send */
    bool palette_due;
    unsigned palette_due_from, palette_due_to; /* [from, to) */
    int text_blink_phase; /* 1: blinking text visible */
    bool text_blink_armed;
    uint64_t text_blink_at;
    bool visual_bell_on;
    uint64_t visual_bell_until;
    bidi_cache_entry *bidi_cache; /* one slot per row seen (bidi_line.h) */
    size_t bidi_cache_size;
    BidiContext *bidi_ctx;
    bidi_char *bidi_in, *bidi_out; /* scratch records for the algorithm */
    size_t bidi_in_size, bidi_out_size;
    term_cell *paint_cells; /* the row being painted, as it should look */
    const term_cell **paint_sources; /* each paint cell's source, for its combining chain */
    size_t paint_cells_size, paint_sources_size;
    uint32_t *paint_chars; /* the characters of one run */
    size_t paint_chars_size;
    term_paint_inputs painted_with; /* as at the last pass, valid while painted_rows */
    bool painted_rows;
    int painted_cursor_row;

    /* The palette (palette.h). */
    palette_layer subpalettes[PALETTE_NLAYERS];
    rgb live_palette[OSC4_NCOLOURS];

    /* Configuration cached by term_copy_stuff_from_conf (lifecycle.h), besides the screen
     * model's and the parser's above. */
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
