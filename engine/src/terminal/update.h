/*
 * The update: pending window operations delivered to the window table (term_window.h), then
 * the paint pass (paint.h). Updates run from the update callback or the terminal's timer, at
 * most once per cooldown; the same timer blinks text and the cursor and ends the visual bell.
 */
#pragma once

#include <cstdint>

struct Terminal;

/* The update's own state: its cooldown, what it hands the window next, blinking text and the
 * visual bell. */
struct term_update_state {
    bool update_cooling; /* an update ran less than the cooldown ago */
    uint64_t update_cooling_end;
    bool pointer_shape_due;
    bool pointer_shape_raw; /* the raw-mouse pointer shape to send */
    bool palette_due;
    unsigned palette_due_from, palette_due_to; /* [from, to) */
    int text_blink_phase; /* 1: blinking text visible */
    bool text_blink_armed;
    uint64_t text_blink_at;
    bool visual_bell_on;
    uint64_t visual_bell_until;
};

constexpr int TEXT_BLINK_MS = 450;
constexpr int VISUAL_BELL_MS = 100;
constexpr int UPDATE_COOLDOWN_MS = 20;

/* Delivers pending window operations and paints, now. */
void term_update(Terminal *term);
/* The queued update callback: an update unless one is wanted but cooling down. */
void term_update_callback(Terminal *term);
/* The timer callback; now is the due time it was scheduled for. */
void term_timer(Terminal *term, uint64_t now);

/* Starts the text-blink timer when real blinking is on and none runs, else shows blinking
 * text. */
void term_schedule_tblink(Terminal *term);
/* The visual bell, lasting from start (or from now) for VISUAL_BELL_MS. */
void term_schedule_vbell(Terminal *term, bool already_started, uint64_t start_time);
