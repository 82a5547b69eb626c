/*
 * The terminal's 262-entry colour palette in three layers (configured colours, platform
 * overrides from the window, colours set by escape sequences) and the live palette built from
 * them. A change is sent to the window's palette slot at the next update (update.cpp).
 */
#pragma once

#include "terminal/term_window.h"

#include <cstdint>

struct Terminal;

/* 0-15 ANSI, 16-231 the colour cube, 232-255 the grey ramp, then the six special colours. */
constexpr unsigned OSC4_NCOLOURS = 262;
constexpr unsigned OSC4_COLOUR_FG = 256, OSC4_COLOUR_FG_BOLD = 257, OSC4_COLOUR_BG = 258,
                   OSC4_COLOUR_BG_BOLD = 259, OSC4_COLOUR_CURSOR_FG = 260,
                   OSC4_COLOUR_CURSOR_BG = 261;
/* The configured colours (Conf Colour, three subkeys each) and the Linux palette's numbers. */
constexpr unsigned CONF_NCOLOURS = 22;
constexpr unsigned OSCP_NCOLOURS = 22;

/* Configured colour i is palette entry colour_indices_conf_to_osc4[i] and Linux palette colour
 * colour_indices_conf_to_oscp[i]; Linux palette colour n is palette entry
 * colour_indices_oscp_to_osc4[n]. */
extern const unsigned colour_indices_conf_to_osc4[CONF_NCOLOURS];
extern const unsigned colour_indices_conf_to_oscp[CONF_NCOLOURS];
extern const unsigned colour_indices_oscp_to_osc4[OSCP_NCOLOURS];

enum palette_layer_id { PALETTE_CONF, PALETTE_PLATFORM, PALETTE_SEQUENCE, PALETTE_NLAYERS };

struct palette_layer {
    rgb values[OSC4_NCOLOURS];
    bool present[OSC4_NCOLOURS];
};

/* The palette's layers and the live palette built from them. */
struct term_palette {
    palette_layer subpalettes[PALETTE_NLAYERS];
    rgb live_palette[OSC4_NCOLOURS];
};

/* The fixed colour of a cube (16-231) or grey (232-255) entry. */
rgb palette_cube_or_grey(unsigned index);

/* Configuration layer from Conf, platform layer from the window, the sequence layer cleared
 * unless kept; then rebuilt. */
void palette_reset(Terminal *term, bool keep_sequence_colours);
/* Live palette from the layers; a change is marked for the window and the display redrawn. */
void palette_rebuild(Terminal *term);
/* The window's own colours may have changed. */
void term_notify_palette_changed(Terminal *term);
/* From the window's palette_get_overrides slot: index below OSC4_NCOLOURS, colour packed as
 * r | g << 8 | b << 16. */
void term_palette_override(Terminal *term, unsigned index, uint32_t colour);
/* A colour set by an escape sequence (index below OSC4_NCOLOURS); the palette is rebuilt. */
void term_palette_set_sequence_colour(Terminal *term, unsigned index, rgb colour);
