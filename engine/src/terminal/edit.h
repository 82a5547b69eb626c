/*
 * The screen editing primitives through which every control function changes the screen:
 * placing a printable character, scrolling a region into the scrollback, erasing, inserting
 * and deleting cells, cursor movement, saving the cursor and switching screens. They work on
 * the line operations of screen_lines.h and end with a display event (display_events.h).
 */
#pragma once

#include <cstdint>

struct Terminal;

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
