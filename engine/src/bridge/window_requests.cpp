/*
 * What the remote side asks of the window, recorded for the application to poll: resize
 * requests (the window slots store them, the emulator holds its input until the application
 * completes them), move requests and the bell.
 */
#include "bridge/kx_terminal.h"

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
