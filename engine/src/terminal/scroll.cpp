/*
 * Scrolling a region of the screen. Lines move as objects between positions of the screen
 * store (base/ring.h); a line scrolled off the top of the main screen is compressed once
 * into the scrollback (compressed_line.h) and the object comes back cleared at the bottom.
 */
#include "terminal/edit.h"

#include <algorithm>

#include "base/memory.h"
#include "base/ring.h"
#include "terminal/display_events.h"
#include "terminal/paint.h"
#include "terminal/screen_lines.h"
#include "terminal/selection.h"
#include "terminal/term_line.h"
#include "terminal/terminal.h"

namespace {

/* Appends line as the newest scrollback line, dropping the oldest when full. Returns where its
 * blank tail starts, for clear_line. */
int push_to_scrollback(Terminal *term, const term_line *line)
{
    if (scrollback_count(term->scrollback) == term->savelines)
        drop_oldest_scrollback_line(term);
    else
        term->tempsblines++;
    const int blank_from = store_scrollback_line(term, line);

    // Keep a scrolled-back view on the same text, until it reaches the oldest line.
    if (term->view_offset < 0 && term->view_offset > -term->savelines)
        term->view_offset--;
    term->scrollbar_due = true;
    return blank_from;
}

/* A selection point in rows seltop..bot moves up a row, no higher than (seltop, 0). */
void selpoint_up(term_pos &p, int seltop, int bot)
{
    if (p.y < seltop || p.y > bot)
        return;
    if (--p.y < seltop)
        p = term_pos{seltop, 0};
}

/* A selection point in rows top..bot moves down a row, no lower than (bot + 1, 0). */
void selpoint_down(term_pos &p, int top, int bot)
{
    if (p.y < top || p.y > bot)
        return;
    if (++p.y > bot)
        p = term_pos{bot + 1, 0};
}

}  // namespace

void scroll(Terminal *term, int top, int bot, int lines, bool sb)
{
    kx_assert(top >= 0 && top <= bot && bot < term->rows);
    term->lines_touched = true;
    if (top != 0 || term->showing_alternate)
        sb = false;
    const int height = bot - top + 1;

    if (lines < 0) {
        for (int i = lines < -height ? height : -lines; i > 0; i--) {
            term_line *line = static_cast<term_line *>(ring_remove(term->screen, bot));
            clear_line(term, line);
            ring_insert(term->screen, top, line);
            selpoint_down(term->selstart, top, bot);
            selpoint_down(term->selend, top, bot);
        }
    } else {
        for (int i = std::min(lines, height); i > 0; i--) {
            term_line *line = static_cast<term_line *>(ring_remove(term->screen, top));
            const int blank_from = sb && term->savelines > 0 ? push_to_scrollback(term, line) : -1;
            clear_line(term, line, blank_from);
            line->trusted = false;
            ring_insert(term->screen, bot, line);

            if (term->selection_state != SELECTION_NONE) {
                const int seltop = sb ? -term->savelines : top;
                selpoint_up(term->selstart, seltop, bot);
                selpoint_up(term->selend, seltop, bot);
                selpoint_up(term->selection_anchor, seltop, bot);
            }
        }
    }
    term_move_shown_rows(term, top, bot, lines);
    seen_disp_event(term);
}
