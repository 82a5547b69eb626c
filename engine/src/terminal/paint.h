/*
 * The paint pass: what the screen should show compared with the display copy of what the
 * window last got, and a draw_text call (term_window.h) for every run of changed cells. The
 * update (update.h) runs it between draw_start and draw_end.
 */
#pragma once

#include <cstdint>

struct Terminal;

void do_paint(Terminal *term);
/* Marks the display cells of the rectangle invalid (clamped to the screen), then paints now
 * (the caller has begun a paint pass) or schedules an update. */
void term_paint(Terminal *term, int left, int top, int right, int bottom, bool immediately);
/* A display copy of the current size, every cell invalid; free_shown_lines first. */
void term_remake_shown_lines(Terminal *term);
void free_shown_lines(Terminal *term);

/* A cell's character as the window gets it: tagged bytes through the line character-set
 * tables; line-drawing bytes through the line table instead when raw_line_drawing. */
uint32_t display_char(const Terminal *term, uint64_t chr, bool raw_line_drawing = false);
