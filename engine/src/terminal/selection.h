/*
 * The selection as the screen model sees it: its state, and its removal when the cells under
 * it change. The editing primitives (edit.h) call these; scrolling moves the selection's rows
 * itself. Mouse selection, spreading and copying build on the same fields of Terminal.
 */
#pragma once

#include "terminal/term_pos.h"

struct Terminal;

enum {
    SELECTION_NONE = 0,
    SELECTION_ABOUT_TO = 1, /* button pressed, not yet moved */
    SELECTION_DRAGGING = 2,
    SELECTION_SELECTED = 3,
};

enum { SELECTION_SHAPE_NORMAL = 0, SELECTION_SHAPE_RECTANGULAR = 1 };

void selection_clear(Terminal *term);
/* Removes the selection if it overlaps the cells [from, to). */
void check_selection(Terminal *term, term_pos from, term_pos to);
