/*
 * The handle's copy of the emulator's live palette: the palette slot of the window table
 * fills it at the emulator's update pass, and the cell writer and kx_terminal_palette_colour
 * read it.
 */
#include "bridge/kx_terminal.h"

#include "terminal/display_events.h"

void kx_palette_set(TermWin *win, unsigned start, unsigned ncolours, const rgb *colours)
{
    kx_terminal *t = handle_of(win);
    for (unsigned i = 0; i < ncolours && start < OSC4_NCOLOURS - i; i++)
        t->palette[start + i] = colours[i];
    // Cells in the grid keep the colours they were drawn in: all are drawn again.
    if (t->term)
        term_invalidate(t->term);
}

uint32_t kx_terminal_palette_colour(kx_terminal *t, int index)
{
    if (index < 0 || unsigned(index) >= OSC4_NCOLOURS)
        return 0;
    return rgb_packed(t->palette[index]);
}
