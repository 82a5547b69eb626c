/*
 * The terminal handle behind the kx_ interface: one emulator (terminal/terminal.h) with its
 * configuration, the cell grid the window slots paint into, the output queue the emulator
 * sends through, and the requests the application polls. Each bridge unit adds the kx_
 * functions of one concern; this header holds what they share.
 */
#pragma once

#include "base/bufchain.h"
#include "charset/line_charset.h"
#include "terminal/palette.h"
#include "terminal/term_window.h"

#include <tidewell/kx.h>

#include <cstdint>

struct Conf;
struct Terminal;
struct kx_logger;

/* Grid limits: smaller and larger sizes are clamped. */
constexpr int KX_MIN_COLS = 2, KX_MAX_COLS = 1000, KX_MIN_ROWS = 2, KX_MAX_ROWS = 500;

/* The emulator's clipboards the bridge tells apart. */
constexpr int KX_CLIPBOARD_LOCAL = 1, KX_CLIPBOARD_AUTOCOPY = 3;

struct kx_terminal {
    TermWin win; /* first: the handle is the emulator's window */
    kx_logger *logger;     /* the open session log, or null */
    char *last_log_error;  /* kept after the logger is gone; null when none */
    Terminal *term;
    Conf *conf; /* the setters stage into it */
    line_charset_tables ucsdata;
    kx_cell *cells; /* cols x rows, in rows of cols cells */
    kx_cell **grid_rows; /* each view row's cells: a scroll moves these, not the cells */
    int32_t cols, rows;
    int32_t requested_w, requested_h;
    int32_t move_x, move_y;
    bool move_pending;
    rgb palette[OSC4_NCOLOURS];
    bufchain output;
    char *copy_text;      /* shared by every copy and clipboard write */
    char *title;          /* UTF-8 without control characters */
    char *autocopy_text;  /* null until a mouse selection reaches the autocopy clipboard */
    bool output_overflow; /* sticky until kx_terminal_discard_input */
    bool copy_in_progress;
    bool copy_gave_up; /* the last copy of everything was past the cap */
    bool autocopy_pending;
    bool input_finished; /* mouse reporting is off for good */
    int32_t scrollbar_total, scrollbar_start, scrollbar_page;
    uint64_t paint_revision;
    int32_t bell_mode;
    bool bell_event;
    /* BoldAsColour as conf had it at bold_style_revision (conf_revision), for the cell writer */
    int32_t bold_style;
    uint64_t bold_style_revision;
};

inline kx_terminal *handle_of(TermWin *win)
{
    return reinterpret_cast<kx_terminal *>(win);
}

/* A colour as the interface gives it: 0x00RRGGBB. */
inline uint32_t rgb_packed(rgb c)
{
    return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

/* The emulator's reply channel: queues the bytes whole, or refuses them (ldisc is the handle;
 * len < 0: NUL-terminated). */
void kx_ldisc_send(void *ldisc, const void *data, int len, bool interactive);
/* Empties the output queue and clears its overflow flag (bridge/output_queue.cpp). */
void discard_output_queue(kx_terminal *t);

/* The window table of every handle (bridge/window_slots.cpp), and its slots that do something,
 * each in the unit of its concern. */
extern const window_vtable kx_window_vtable;
void kx_draw_text(TermWin *win, int x, int y, const uint32_t *text, int len, unsigned long attrs,
                  int lattr, truecolour tc);                                  /* cell_writer */
void kx_move_rows(TermWin *win, int top, int bot, int lines);                 /* cell_writer */
void kx_set_title(TermWin *win, const char *title, int codepage);            /* title */
void kx_clip_write(TermWin *win, int clipboard, const uint32_t *text, const int *attrs,
                   const truecolour *colours, int len, bool must_deselect);  /* clipboard */
void kx_set_scrollbar(TermWin *win, int total, int start, int page);         /* view */
void kx_bell(TermWin *win, int mode);                                        /* window_requests */
void kx_resize_requested(TermWin *win, int cols, int rows);                  /* window_requests */
void kx_resize_requested_pixels(TermWin *win, int w, int h);                 /* window_requests */
void kx_move_requested(TermWin *win, int x, int y);                          /* window_requests */
void kx_palette_set(TermWin *win, unsigned start, unsigned ncolours,
                    const rgb *colours);                                     /* palette_copy */

/* Replaces an owned text. */
void replace_owned_text(char **slot, char *text);
