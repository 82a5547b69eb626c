/*
 * The selection: its state, shape and unit, its removal when the cells under it change, and
 * mouse selection (click, word and line clicks, dragging, extending, spreading to whole
 * characters, words or lines). The editing primitives (edit.h) call the removal; scrolling
 * moves the selection's rows itself; mouse.h hands selection events here.
 */
#pragma once

#include "terminal/mouse.h"
#include "terminal/term_pos.h"

struct Terminal;

enum {
    SELECTION_NONE = 0,
    SELECTION_ABOUT_TO = 1, /* button pressed, not yet moved */
    SELECTION_DRAGGING = 2,
    SELECTION_SELECTED = 3,
};

enum { SELECTION_SHAPE_NORMAL = 0, SELECTION_SHAPE_RECTANGULAR = 1 };

enum {
    SELECT_CHAR = 0,
    SELECT_WORD = 1,
    SELECT_LINE = 2,
};

/* Most clipboards a finished mouse selection is written to. */
constexpr int MAX_SELECTION_CLIPBOARDS = 4;

/* The selection, in screen coordinates. */
struct term_selection {
    int selection_state;
    int selection_shape; /* SELECTION_SHAPE_* */
    term_pos selstart, selend, selection_anchor;
    int word_class_table[256]; /* of character codes 0-255: Conf Wordness, or OSC W */
    int selection_unit;  /* SELECT_CHAR, SELECT_WORD or SELECT_LINE */
    int selection_clipboards[MAX_SELECTION_CLIPBOARDS]; /* where mouse selections go */
    int selection_clipboard_count;
    int paste_clipboard; /* where a paste click takes its text from */
};

void selection_clear(Terminal *term);
/* Removes the selection if it overlaps the cells [from, to). */
void check_selection(Terminal *term, term_pos from, term_pos to);

/* A selection event at a logical point (row with the view offset, column in the line). */
void term_select_mouse(Terminal *term, mouse_button bcooked, mouse_action a, term_pos point,
                       bool alt);
/* Widens a normal selection to whole characters, words or lines by its unit. */
void sel_spread(Terminal *term);
/* Ends a drag without copying. */
void term_cancel_selection_drag(Terminal *term);
/* Another program took the clipboard: the selection goes when it was the second mouse
 * selection clipboard. */
void term_lost_clipboard_ownership(Terminal *term, int clipboard);
/* Where finished mouse selections are written: n clipboard identifiers (copy.h). */
void term_set_selection_clipboards(Terminal *term, const int *clipboards, int n);
