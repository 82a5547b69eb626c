/*
 * Spreading a normal selection to whole units (selection.h): past trailing blanks to the line
 * end in character mode, over neighbouring cells of one word class (word_class.h) across
 * wrapped line ends in word mode, to the line's ends in line mode. Reads lines via lineptr.
 */
#include "terminal/selection.h"

#include "terminal/cell_text.h"
#include "terminal/screen_lines.h"
#include "terminal/term_line.h"
#include "terminal/terminal.h"
#include "terminal/word_class.h"

#include <algorithm>

namespace {

/* The class of cell x; a continuation cell has its left half's. */
int cell_class(const Terminal *term, const term_line *line, int x)
{
    x = std::clamp(x, 0, line->cols - 1);
    if (x > 0 && line->chars[x].chr == UCSWIDE)
        x--;
    return wordtype(term, line->chars[x].chr);
}

bool is_blank(const term_cell &c) { return is_space_chr(c.chr) && !c.combining_next; }

/* Character mode: a point in the trailing blanks of an unwrapped line goes to their start
 * (backwards) or to the last column (forwards). */
term_pos spread_char(const Terminal *term, const term_line *line, term_pos p, int dir)
{
    if (line->line_attrs & LINE_WRAPPED)
        return p;
    const int width = line_usable_cols(term, line);
    int q = width;
    while (q > 0 && is_blank(line->chars[q - 1]))
        q--;
    if (q == width)
        q--;
    if (p.x >= q)
        p.x = dir < 0 ? q : term->cols - 1;
    return p;
}

term_pos spread_word(Terminal *term, term_line *&line, term_pos p, int dir)
{
    const int wvalue = cell_class(term, line, p.x);
    if (dir > 0) {
        for (;;) {
            if (p.x < line_usable_cols(term, line) - 1) {
                if (cell_class(term, line, p.x + 1) != wvalue)
                    break;
                p.x++;
                continue;
            }
            if (p.y + 1 >= term->rows || !(line->line_attrs & LINE_WRAPPED))
                break;
            term_line *next = lineptr(term, p.y + 1);
            if (cell_class(term, next, 0) != wvalue) {
                unlineptr(next);
                break;
            }
            unlineptr(line);
            line = next;
            p = term_pos{p.y + 1, 0};
        }
        return p;
    }
    for (;;) {
        if (p.x > 0) {
            if (cell_class(term, line, p.x - 1) != wvalue)
                break;
            p.x--;
            continue;
        }
        if (p.y <= -sblines(term))
            break;
        term_line *prev = lineptr(term, p.y - 1);
        const int last = line_usable_cols(term, prev) - 1;
        if (!(prev->line_attrs & LINE_WRAPPED) || last < 0 ||
            cell_class(term, prev, last) != wvalue) {
            unlineptr(prev);
            break;
        }
        unlineptr(line);
        line = prev;
        p = term_pos{p.y - 1, last};
    }
    return p;
}

/* Moves p backwards (dir -1) or forwards (+1) to the edge of its unit. */
term_pos sel_spread_half(Terminal *term, term_pos p, int dir)
{
    term_line *line = lineptr(term, p.y);
    switch (term->selection_unit) {
    case SELECT_CHAR: p = spread_char(term, line, p, dir); break;
    case SELECT_WORD: p = spread_word(term, line, p, dir); break;
    case SELECT_LINE: p.x = dir < 0 ? 0 : term->cols - 1; break;
    }
    unlineptr(line);
    return p;
}

}  // namespace

void sel_spread(Terminal *term)
{
    if (term->selection_shape != SELECTION_SHAPE_NORMAL)
        return;
    term->selstart = sel_spread_half(term, term->selstart, -1);
    decpos(term->selend, term->cols);
    term->selend = sel_spread_half(term, term->selend, +1);
    incpos(term->selend, term->cols);
}
