/*
 * What the remote side asks of the window, recorded for the application to poll: resize
 * requests (the window slots store them, the emulator holds its input until the application
 * completes them), move requests and the bell.
 */
#include "bridge/kx_terminal.h"

#include "terminal/parser.h"
#include "terminal/terminal.h"

#include <algorithm>
#include <utility>

void kx_resize_requested(TermWin *win, int cols, int rows)
{
    /* the remote side picks these; the application gets a size a grid can have */
    kx_terminal *t = handle_of(win);
    t->requested_w = std::clamp(cols, KX_MIN_COLS, KX_MAX_COLS);
    t->requested_h = std::clamp(rows, KX_MIN_ROWS, KX_MAX_ROWS);
}

void kx_resize_requested_pixels(TermWin *win, int w, int h)
{
    kx_terminal *t = handle_of(win);
    t->requested_w = w;
    t->requested_h = h;
}

void kx_move_requested(TermWin *win, int x, int y)
{
    kx_terminal *t = handle_of(win);
    t->move_x = x;
    t->move_y = y;
    t->move_pending = true;
}

void kx_bell(TermWin *win, int mode)
{
    kx_terminal *t = handle_of(win);
    t->bell_event = true;
    if (mode != 0)
        t->bell_mode = mode;
}

int kx_terminal_window_request_pending(kx_terminal *t)
{
    return t->term->win_resize_pending != WIN_RESIZE_NO ? 1 : 0;
}

int kx_terminal_get_window_request(kx_terminal *t, int *width, int *height)
{
    if (t->term->win_resize_pending != WIN_RESIZE_AWAIT_REPLY)
        return 0;
    switch (t->term->request_kind) {
    case WIN_REQUEST_RESIZE_CHARS:
    case WIN_REQUEST_RESIZE_PIXELS:
        *width = t->requested_w;
        *height = t->requested_h;
        return t->term->request_kind == WIN_REQUEST_RESIZE_CHARS ? 1 : 2;
    case WIN_REQUEST_REPORT_POS:
        return 3;
    default:
        return 4;
    }
}

void kx_terminal_report_window_geometry(kx_terminal *t, int a, int b)
{
    bool pixels = t->term->request_kind == WIN_REQUEST_REPORT_PIXELS;
    if (pixels)
        term_notify_window_size_pixels(t->term, a, b);
    else
        term_notify_window_pos(t->term, a, b);
    term_report_window_geometry(t->term, pixels);
}

void kx_terminal_complete_window_request(kx_terminal *t)
{
    /* only a request the application was handed can be completed */
    if (t->term->win_resize_pending == WIN_RESIZE_AWAIT_REPLY)
        term_resize_request_completed(t->term);
}

int kx_terminal_take_move_request(kx_terminal *t, int *x, int *y)
{
    if (!t->move_pending)
        return 0;
    *x = t->move_x;
    *y = t->move_y;
    t->move_pending = false;
    return 1;
}

int kx_terminal_take_bell_event(kx_terminal *t)
{
    return std::exchange(t->bell_event, false) ? 1 : 0;
}

int kx_terminal_take_bell(kx_terminal *t)
{
    return std::exchange(t->bell_mode, 0);
}
