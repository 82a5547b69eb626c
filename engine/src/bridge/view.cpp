/*
 * The view of the screen: the scroll-bar reports the emulator makes at each update, and the
 * scroll-back position and size the application reads from them.
 */
#include "bridge/kx_terminal.h"

void kx_set_scrollbar(TermWin *win, int total, int start, int page)
{
    kx_terminal *t = handle_of(win);
    t->scrollbar_total = total;
    t->scrollbar_start = start;
    t->scrollbar_page = page;
}

int kx_terminal_scrollback_total(kx_terminal *t)
{
    return t->scrollbar_total;
}

int kx_terminal_scrollback_start(kx_terminal *t)
{
    return t->scrollbar_start;
}

int kx_terminal_scrollback_page(kx_terminal *t)
{
    return t->scrollbar_page;
}
