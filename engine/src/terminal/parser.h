/*
 * The byte parser: term_data queues what the child wrote and term_out turns it into screen
 * changes (edit.h) and replies. term_out.cpp holds the loop and its state machine; the units
 * declared below execute what it recognises: controls, ESC and VT52 sequences, strings, CSI.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/bufchain.h"

struct Terminal;
struct printer_job;
struct strbuf;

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

/* The byte parser's own state. */
struct term_parser {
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
    bool run_path_open; /* term_run_path_gate, as term_update_run_path last stored it */
};

/* Bell overload: times of recent bells (oldest first) while BellOverload is on (controls.cpp). */
struct term_bell_state {
    uint64_t *bell_times;
    size_t bell_count, bell_size;
    bool bell_overloaded;
    uint64_t last_bell;
};

/* Print-controller mode (printer.cpp). */
struct term_printer {
    bool printing, print_only;
    int print_end_state; /* how much of the end-of-print sequence has been seen, 0-4 */
    bufchain printer_buf;
    printer_job *print_job;
};

/* Configuration the parser reads, cached from conf (parser_state.cpp). */
struct term_parser_settings {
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
};

/* Titles as raw bytes in their code page (string_sequences.cpp); the paint pass hands pending
 * ones on. */
struct term_titles {
    char *window_title, *icon_title;
    int window_title_codepage, icon_title_codepage;
    bool window_title_pending, icon_title_pending;
};

/* Modes set by CSI sequences (csi_*.cpp), read by the encoders. */
struct term_modes {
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

/* Window requests from the remote side (csi_window.cpp); the paint pass hands them on. */
struct term_window_requests {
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
};

enum term_parser_state : int {
    TOPLEVEL = 0,
    SEEN_ESC = 1,
    SEEN_CSI = 2,
    SEEN_OSC = 3,   /* the parameter of OSC, DCS, SOS, PM or APC */
    SEEN_OSC_W = 4, /* the parameter of OSC W */
    DO_CTRLS = 5,   /* not a state: controls run only in the states below it */
    SEEN_OSC_P = 6, /* the digits of the Linux palette sequence */
    OSC_STRING = 7,
    OSC_MAYBE_ST = 8,      /* ESC inside a string */
    OSC_MAYBE_ST_UTF8 = 9, /* 0xC2 inside a string, in UTF-8 */
    VT52_ESC = 10,
    VT52_Y1 = 11,
    VT52_Y2 = 12,
    VT52_FG = 13,
    VT52_BG = 14,
};

enum term_string_kind : int {
    STRING_OSC = 0,
    STRING_OSC_W = 1,
    STRING_APC = 2,
    STRING_DCS = 3,
    STRING_PM = 4,
    STRING_SOS = 5,
};

/* Compatibility classes: a sequence whose class is not in force is ignored. */
enum : unsigned {
    COMPAT_ANSIMIN = 0x0001,
    COMPAT_VT100 = 0x0002,
    COMPAT_VT100AVO = 0x0004,
    COMPAT_VT102 = 0x0008,
    COMPAT_VT220 = 0x0010,
    COMPAT_VT320 = 0x0020,
    COMPAT_VT420 = 0x0040,
    COMPAT_VT510 = 0x0080,
    COMPAT_VT340TEXT = 0x0100,
    COMPAT_SCOANSI = 0x1000,
    COMPAT_ANSI = 0x2000,
    COMPAT_OTHER = 0x4000,
    /* Levels DECSCL selects. */
    COMPAT_LEVEL_VT102 = 0x000F,
    COMPAT_LEVEL_VT220 = 0x001F,
    COMPAT_LEVEL_VTXXX = 0x01FF,
    COMPAT_LEVEL_SCOANSI = 0x1001,
    COMPAT_LEVEL_ALL = 0xFFFF,
};
inline bool compat(const term_parser *term, unsigned cls) { return term->compat_classes & cls; }

/* What the decoder makes of one byte besides a character. */
constexpr uint32_t UCSINCOMPLETE = 0x8000003F; /* more bytes are needed */
constexpr uint32_t UCSTRUNCATED = 0x80000021;  /* the byte broke a sequence: parse it again */
constexpr uint32_t UCSINVALID = 0x8000002A;

/* A decimal digit appended to a parameter, which saturates at 2^32 - 1. */
inline void add_param_digit(uint32_t &param, uint32_t digit)
{
    uint64_t v = uint64_t(param) * 10 + (digit - '0');
    param = v > UINT32_MAX ? UINT32_MAX : uint32_t(v);
}

/* Starts the next parameter at 0. */
inline void open_param(term_parser *term)
{
    term->params[term->param_count++] = 0;
    if (term->params_opened < term->param_count)
        term->params_opened = term->param_count;
}

/* Collected parameter i (a missing one reads 0), and the same saturated to an int. */
inline uint32_t arg(const term_parser *term, int i) { return term->params[i]; }
inline int arg_int(const term_parser *term, int i)
{
    return term->params[i] > INT32_MAX ? INT32_MAX : int(term->params[i]);
}

/* parser_state.cpp. Parser fields of a new terminal: top level, all classes, the VT102 device attributes. */
void term_parser_init(Terminal *term);
void term_parser_free(Terminal *term);
/* The configuration the parser caches: bell, CR/LF, log flushing, remote-control limits, the
 * answerback and the rest of term_parser_settings. */
void copy_parser_settings_from_conf(Terminal *term);

/*
 * Queues len bytes from the child and parses what it can. Returns how many received bytes are
 * still unparsed: 0, except while output is held (a window request awaits completion, or a
 * selection drag is in progress). Held bytes are kept without limit, so a caller must stop
 * reading the child while this count is high, and resume once it falls.
 */
size_t term_data(Terminal *term, const void *data, size_t len);
/* The same, for text the engine itself writes to the screen. */
size_t term_write(Terminal *term, const void *data, size_t len);
/* Parses pending input until it runs out or output is held. */
void term_out(Terminal *term, bool from_data);
/* term_out as a top-level callback (ctx is the terminal), after a hold ends. */
void term_out_cb(void *ctx);

/* print_run.cpp: a run of printable ASCII and plain UTF-8 characters at the start of
 * bytes[0..len), at top level, written as the byte-at-a-time path would write it, with the
 * SGR, CUP, HVP and EL sequences before and between its parts acted on as it goes, and a
 * complete sequence of another kind that ends it acted on after it (term_csi_read). Returns the
 * bytes taken; 0 when another path must take the next byte. */
size_t term_print_run(Terminal *term, const uint8_t *bytes, size_t len);
/* Whether the run path may take bytes at top level, from the modes it depends on: nothing that
 * watches single bytes (a partial UTF-8 sequence, the printer, the session log, a selection),
 * no insert mode or VT52, ASCII shown as itself. */
bool term_run_path_gate(const Terminal *term);
/* Stores the gate in run_path_open; called wherever one of its inputs changes. */
void term_update_run_path(Terminal *term);

/* term_translate.cpp: one received byte to a character, a tagged byte or a UCS* marker. */
uint32_t term_translate(Terminal *term, uint32_t c);
/* Whether UTF-8 decoding is in force. */
bool term_in_utf8(const Terminal *term);

/* controls.cpp: C0 controls, DEL and the bell. */
void term_control_char(Terminal *term, uint32_t c);
void term_backspace_erase(Terminal *term);
void term_bell(Terminal *term);
/* Line feed; also the index of ESC D when lf_implies_cr is false. */
void term_linefeed(Terminal *term, bool lf_implies_cr);
/* Reverse index: the region scrolls down at its top margin. */
void term_reverse_index(Terminal *term);
/* n lines inserted at the cursor row (deleted when negative), within the scrolling region;
 * the cursor goes to column 0. */
void term_insert_lines(Terminal *term, int n);

/* esc_sequences.cpp: the byte after ESC. */
void term_esc_byte(Terminal *term, uint32_t c);

/* vt52.cpp: VT52-mode sequences, states VT52_ESC to VT52_BG. */
void term_vt52_byte(Terminal *term, uint32_t c);

/* string_sequences.cpp: OSC, DCS, SOS, PM and APC strings and the Linux palette, states
 * SEEN_OSC to OSC_MAYBE_ST_UTF8; the introducer starts a string of the given kind. */
void term_start_string(Terminal *term, int kind);
void term_string_byte(Terminal *term, uint32_t c);
/* Ends the string in collection and acts on it. */
void do_osc(Terminal *term);

/* csi.cpp: the bytes of a CSI sequence (state SEEN_CSI). */
void term_start_csi(Terminal *term);
void term_csi_byte(Terminal *term, uint32_t c);
/* A CSI sequence at the start of bytes[0..len), taken as the byte path takes it: at top level
 * only from its ESC [, then (or in state SEEN_CSI) parameters, markers and the final byte,
 * stopping after the final byte or before any other byte. Returns how many bytes it took, 0
 * when the session log, the printer or a selection must see each byte. */
size_t term_csi_run(Terminal *term, const uint8_t *bytes, size_t len);
/* A complete CSI sequence at the start of bytes[0..len), for the print run with its gate open,
 * collected as term_csi_run collects it but not acted on: returns its length, its final byte
 * last, for do_csi to act on; 0, having taken nothing, when a byte inside it or the end of the
 * bytes comes first. */
size_t term_csi_read(Terminal *term, const uint8_t *bytes, size_t len);
/* csi_actions.cpp: the final byte c of a complete CSI sequence. */
void do_csi(Terminal *term, uint32_t c);
/* CUP and HVP from the collected parameters, without the display event they come with, for
 * the print run, which has one at its end. */
void term_place_cursor_at_params(Terminal *term);

/* csi_sgr.cpp: select graphic rendition from the collected parameters. */
void term_sgr(Terminal *term);
/* csi_modes.cpp: sets (state) or resets one ANSI mode, or a DEC private mode when query. */
void toggle_mode(Terminal *term, int mode, bool query, bool state);
/* csi_window.cpp: CSI t, the window operations; and the window requests they start. */
void term_window_op(Terminal *term);
/* Asks for a resize to cols x rows characters unless that is the current size. The sizes
 * are the remote side's raw values; whoever acts on them limits them. */
void term_request_resize(Terminal *term, int cols, int rows);
/* Geometry the window reports are made from. */
void term_notify_window_pos(Terminal *term, int x, int y);
void term_notify_window_size_pixels(Terminal *term, int w, int h);
/* Queues the pixel-size (pixels) or position report from the last notified geometry. */
void term_report_window_geometry(Terminal *term, bool pixels);
/* The application is done with the request it was handed: parsing resumes from a callback.
 * Ignored when no request awaits the application. */
void term_resize_request_completed(Terminal *term);

/* printer.cpp: print-controller mode. */
void term_print_setup(Terminal *term, bool only);
/* Copies a received byte to the printer; true when it is for the printer only. */
bool term_print_byte(Terminal *term, uint8_t c);
void term_print_flush(Terminal *term);
void term_print_finish(Terminal *term);

/* replies.cpp: bytes for the child, dropped when the terminal has no reply channel. */
void term_send(Terminal *term, const void *data, size_t len);
void term_sendf(Terminal *term, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

/* The units that parse work on the whole terminal: this header brings it, after the parser's
 * own records that terminal.h takes from here. */
#include "terminal/terminal.h"
