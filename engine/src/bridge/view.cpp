/*
 * The view of the screen: the cursor as the application should show it, focus, and the
 * scroll-bar reports the emulator makes at each update with the scroll-back position and size
 * the application reads from them.
 */
#include "bridge/kx_terminal.h"

#include "terminal/lifecycle.h"
#include "terminal/terminal.h"
#include "terminal/view_scroll.h"

int kx_terminal_cursor_x(kx_terminal *t)
{
    return t->term->curs.x;
}

int kx_terminal_cursor_y(kx_terminal *t)
{
    return t->term->curs.y - t->term->view_offset;
}

int kx_terminal_cursor_visible(kx_terminal *t)
{
    const Terminal *term = t->term;
    if (!term->cursor_shown || term->view_offset != 0)
        return 0;
    if (term->blink_cur && term->window_focused)
        return term->cursor_blink_phase ? 1 : 0;
    return 1;
}

void kx_terminal_focus(kx_terminal *t, int focused)
{
    term_set_focus(t->term, focused != 0);
}

void kx_terminal_scroll(kx_terminal *t, int lines)
{
    term_scroll(t->term, 0, lines);
}

void kx_terminal_scroll_to(kx_terminal *t, int line)
{
    term_scroll(t->term, 1, line);
}

void kx_terminal_clear_scrollback(kx_terminal *t)
{
    term_clrsb(t->term);
}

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
