/*
 * The view over screen and scrollback: scrolling it, bringing a selection into it, and
 * clearing the scrollback. The paint pass shows the view at the next update
 * (display_events.h); mouse drags past the view's edges scroll it (mouse.h).
 */
#pragma once

struct Terminal;

/* rel < 0: where lines from the bottom; rel > 0: where lines from the top of the scrollback;
 * rel 0: where lines from the current position. Clamped to the scrollback and the bottom. */
void term_scroll(Terminal *term, int rel, int where);
/* Centres the start (which_end 0) or end row of a finished selection in the view. */
void term_scroll_to_selection(Terminal *term, int which_end);
/* Frees every scrollback line; a selection that starts there goes too. */
void term_clrsb(Terminal *term);
