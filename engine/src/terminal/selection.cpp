/*
 * Removing the selection. A removed selection is empty at the top left, so that overlap tests
 * against it fail until a new one is made. The paint pass stops highlighting it at the next
 * update, which the change that removed it has asked for.
 */
#include "terminal/selection.h"

#include "terminal/parser.h"
#include "terminal/terminal.h"

void selection_clear(Terminal *term)
{
    term->selection_state = SELECTION_NONE;
    term->selstart = term->selend = term_pos{0, 0};
    term_update_run_path(term);
}

void check_selection(Terminal *term, term_pos from, term_pos to)
{
    if (poslt(from, term->selend) && poslt(term->selstart, to))
        selection_clear(term);
}
