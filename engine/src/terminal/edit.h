/*
 * The screen editing primitives through which every control function changes the screen:
 * placing a printable character, scrolling a region into the scrollback, erasing, inserting
 * and deleting cells, cursor movement, saving the cursor and switching screens. They work on
 * the line operations of screen_lines.h and end with a display event (display_events.h).
 */
#pragma once

#include <cstdint>

#include "terminal/term_cell.h"
#include "terminal/term_pos.h"

struct Terminal;

/* Values of charset_slots[] and term_saved_state::charset are the CHARSET_* tags. */
constexpr int SCO_CHARSET_OFF = 0, SCO_CHARSET_ON = 1, SCO_CHARSET_HIGH_BIT = 2;

/* What save_cursor keeps (DECSC) and gives back (DECRC). */
struct term_saved_state {
    term_pos curs;
    uint32_t attrs;
    truecolour tc;
    int active_slot;
    bool utf_mode;
    bool wrap_due;
    uint32_t charset; /* of the active slot */
    int sco_charset_mode;
};

/* The state each screen has of its own. The shown screen's are the base of term_screens; the
 * hidden screen's wait in its alt, and swap_screen exchanges them. */
struct term_screen_slots {
    term_pos curs;
    int region_top, region_bottom; /* scrolling region, inclusive */
    bool dec_om;   /* origin mode */
    bool wrap;     /* autowrap */
    bool wrap_due; /* the next printable character wraps first */
    bool insert_mode;
    int active_slot; /* G0 or G1 */
    bool utf_mode;   /* ESC % G */
    int sco_charset_mode;
    term_saved_state saved;
};

/* The shown screen's cursor and modes beside the hidden screen's, and what both share. */
struct term_screens : term_screen_slots {
    uint32_t charset_slots[2];
    term_screen_slots alt;
    unsigned char *tab_stops; /* one flag per column */
};

/* Rows top..bot (inclusive) move up by lines, down when negative; the count is capped at the
 * region height. Lines leaving the top go to the scrollback when sb is set, top is 0 and the
 * main screen is shown. */
void scroll(Terminal *term, int top, int bot, int lines, bool sb);

/* Erases the cursor line (within_line) or the screen: from its start or from the cursor, to
 * its end or through the cursor cell. */
void erase_lots(Terminal *term, bool within_line, bool from_start, bool through_end);

/* Inserts n blank cells at the cursor (n > 0) or deletes -n cells (n < 0). */
void insch(Terminal *term, int n);

/* How move() honours the scrolling region. */
enum region_clip {
    CLIP_NONE = 0,   /* ignore it */
    CLIP_INSIDE = 1, /* stop at a margin only on the side where the cursor is inside */
    CLIP_ALWAYS = 2, /* always stay within it */
};
void move(Terminal *term, int x, int y, region_clip clip);
/* The same without the display event, for a caller that has one of its own to come. */
void place_cursor(Terminal *term, int x, int y, region_clip clip);

/* Saves (true) or restores (false) the cursor with its pen, character set and wrap state. */
void save_cursor(Terminal *term, bool save);

/* Shows the main (false) or alternate (true) screen. reset (entering only) erases the newly
 * shown screen and lets it take over the current cursor state and modes; keep_cursor leaves the
 * cursor where it is. */
void swap_screen(Terminal *term, bool which, bool reset, bool keep_cursor);

/* Writes one printable character, a code point or a tagged byte, at the cursor. */
void term_display_graphic_char(Terminal *term, uint32_t c);

/* Wraps the cursor to column 0 of the next row, scrolling the region at its bottom margin. */
void wrap_to_next_row(Terminal *term);
