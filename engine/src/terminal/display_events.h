/*
 * How screen changes reach the display: a display event returns the view to the bottom (when
 * configured), restarts the cursor blink and asks for an update; invalidating marks the whole
 * display copy for redrawing. The paint pass's update callback and timer do the drawing.
 */
#pragma once

#include <cstdint>

#include "runtime/callback.h"
#include "runtime/timer.h"

struct Terminal;
struct term_line;

/* Display state the screen model signals. */
struct term_display_state {
    term_line **shown_lines; /* the display copy: rows lines, or null before the first resize */
    bool update_wanted;
    bool scrollbar_due;
    bool window_focused;
    bool blink_cur; /* cursor blinking configured */
    int cursor_blink_phase; /* 1: cursor visible */
    bool cursor_blink_armed;
    uint64_t cursor_blink_at;
    /* The paint pass's entry points, installed with the terminal: the update callback (ctx is
     * the terminal) and the timer that blinks, ends the visual bell and cools updates down. */
    IdempotentCallback update_callback;
    timer_fn_t timer_callback;
};

constexpr int CURSOR_BLINK_MS = 450;

/* After every change that should be seen. */
void seen_disp_event(Terminal *term);
/* An update is wanted: queues the update callback once. */
void term_schedule_update(Terminal *term);
/* Cursor visible, then blinking again from now when configured and focused. */
void term_reset_cblink(Terminal *term);
/* Starts the cursor-blink timer when blinking is configured and the window has focus and none
 * runs; otherwise the cursor stays visible. */
void term_schedule_cblink(Terminal *term);
/* Every display cell is redrawn at the next update. */
void term_invalidate(Terminal *term);
