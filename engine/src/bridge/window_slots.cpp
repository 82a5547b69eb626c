/*
 * The window table of every terminal handle: the emulator paints and reports through these 27
 * slots. The slots that change the handle live with their concern (cell writer, title,
 * clipboard, view, window requests, palette copy); the rest do nothing here.
 */
#include "bridge/kx_terminal.h"

namespace {

bool draw_start(TermWin *win)
{
    return handle_of(win)->cells != nullptr;
}

void draw_end(TermWin *win)
{
    handle_of(win)->paint_revision++;
}

/* The cursor is queried, not drawn; the sigil never appears (no line is trusted). */
void draw_cursor(TermWin *, int, int, const uint32_t *, int, unsigned long, int, truecolour) {}
void draw_sigil(TermWin *, int, int) {}

/* The application lays out each character in the cells the emulator gives it. */
int char_width(TermWin *, int)
{
    return 1;
}

void noop(TermWin *) {}
void noop_xy(TermWin *, int, int) {}
void noop_bool(TermWin *, bool) {}
/* Pastes come from the application (kx_terminal_paste_utf8). */
void clip_request_paste(TermWin *, int) {}
void palette_get_overrides(TermWin *, Terminal *) {}
void unthrottle(TermWin *, size_t) {}

} // namespace

const window_vtable kx_window_vtable = {
    draw_start,                 /* 0 */
    kx_draw_text,               /* 1 */
    draw_cursor,                /* 2 */
    draw_sigil,                 /* 3 */
    char_width,                 /* 4 */
    draw_end,                   /* 5 */
    noop_xy,                    /* 6: cursor position */
    noop_bool,                  /* 7: raw mouse mode */
    noop_bool,                  /* 8: raw mouse mode, pointer form */
    kx_set_scrollbar,           /* 9 */
    kx_bell,                    /* 10 */
    kx_clip_write,              /* 11 */
    clip_request_paste,         /* 12 */
    noop,                       /* 13: refresh */
    kx_resize_requested,        /* 14 */
    kx_resize_requested_pixels, /* 15 */
    1,                          /* 16: position and size reports go to the application */
    kx_set_title,               /* 17 */
    kx_set_title,               /* 18: an icon title replaces the title too */
    noop_bool,                  /* 19: minimise */
    noop_bool,                  /* 20: maximise */
    kx_move_requested,          /* 21 */
    noop_bool,                  /* 22: raise or lower */
    kx_palette_set,             /* 23 */
    palette_get_overrides,      /* 24 */
    unthrottle,                 /* 25 */
    kx_move_rows,               /* 26 */
};
