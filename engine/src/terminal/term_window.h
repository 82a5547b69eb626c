/*
 * The window the emulator draws on and reports to: a table of 27 slots (drawing, titles, bell,
 * clipboard, scroll bar, window requests, palette, unthrottle, moving rows) behind a TermWin
 * whose first member is the table. The bridge's terminal handle is such a window; the paint
 * pass, the parser and the selection code call the slots through the small wrappers below.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "terminal/term_cell.h"

struct Terminal;
struct TermWin;

/* One palette colour as the window is told it. */
struct rgb {
    uint8_t r, g, b;
};

struct window_vtable {
    /* 0-5: a paint pass. draw_start refuses (false) when there is nothing to paint on. */
    bool (*draw_start)(TermWin *win);
    void (*draw_text)(TermWin *win, int x, int y, const uint32_t *text, int len,
                      unsigned long attrs, int line_attrs, truecolour tc);
    void (*draw_cursor)(TermWin *win, int x, int y, const uint32_t *text, int len,
                        unsigned long attrs, int line_attrs, truecolour tc);
    void (*draw_sigil)(TermWin *win, int x, int y);
    int (*char_width)(TermWin *win, int uc);
    void (*draw_end)(TermWin *win);
    /* 6-8 */
    void (*set_cursor_pos)(TermWin *win, int x, int y);
    void (*set_raw_mouse_mode)(TermWin *win, bool enable);
    void (*set_raw_mouse_mode_pointer)(TermWin *win, bool enable);
    /* 9-13 */
    void (*set_scrollbar)(TermWin *win, int total, int start, int page);
    void (*bell)(TermWin *win, int mode);
    void (*clip_write)(TermWin *win, int clipboard, const uint32_t *text, const int *attrs,
                       const truecolour *colours, int len, bool must_deselect);
    void (*clip_request_paste)(TermWin *win, int clipboard);
    void (*refresh)(TermWin *win);
    /* 14-16: window requests. The pixel slot may be null; async_reports is 1 when position
     * and pixel-size reports go to the application as requests instead of being answered. */
    void (*request_resize)(TermWin *win, int w, int h);
    void (*request_resize_pixels)(TermWin *win, int w, int h);
    int async_reports;
    /* 17-22: titles are raw bytes in the given code page. */
    void (*set_title)(TermWin *win, const char *title, int codepage);
    void (*set_icon_title)(TermWin *win, const char *title, int codepage);
    void (*set_minimised)(TermWin *win, bool minimised);
    void (*set_maximised)(TermWin *win, bool maximised);
    void (*move)(TermWin *win, int x, int y);
    void (*set_zorder)(TermWin *win, bool top);
    /* 23-25 */
    void (*palette_set)(TermWin *win, unsigned start, unsigned ncolours, const rgb *colours);
    void (*palette_get_overrides)(TermWin *win, Terminal *term);
    void (*unthrottle)(TermWin *win, size_t bufsize);
    /* 26: may be null. Rows top..bot of what the window shows move by lines, up when positive,
     * as a scroll moves them; what the incoming rows show does not matter, they are redrawn. */
    void (*move_rows)(TermWin *win, int top, int bot, int lines) = nullptr;
};

struct TermWin {
    const window_vtable *vt;
};

inline void win_bell(TermWin *win, int mode) { win->vt->bell(win, mode); }
inline void win_unthrottle(TermWin *win, size_t bufsize) { win->vt->unthrottle(win, bufsize); }
inline bool win_has_pixel_resize(TermWin *win) { return win->vt->request_resize_pixels != nullptr; }
inline bool win_can_move_rows(TermWin *win) { return win->vt->move_rows != nullptr; }
inline bool win_async_reports(TermWin *win) { return win->vt->async_reports == 1; }
