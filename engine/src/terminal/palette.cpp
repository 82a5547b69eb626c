/*
 * The palette layers and the live palette (term_palette): the configured colours from the
 * terminal's Conf, the window's overrides (term_window.h) and sequence-set colours, merged by
 * priority. A changed range is recorded for the update and the display copy invalidated.
 */
#include "terminal/palette.h"

#include "base/memory.h"
#include "conf/conf.h"
#include "terminal/display_events.h"
#include "terminal/terminal.h"

#include <algorithm>

const unsigned colour_indices_conf_to_osc4[CONF_NCOLOURS] = {
    256, 257, 258, 259, 260, 261, 0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15};
const unsigned colour_indices_conf_to_oscp[CONF_NCOLOURS] = {
    16, 17, 18, 19, 20, 21, 0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15};
const unsigned colour_indices_oscp_to_osc4[OSCP_NCOLOURS] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 256, 257, 258, 259, 260, 261};

namespace {

constexpr unsigned CUBE_FIRST = 16, GREY_FIRST = 232, GREY_END = 256;

uint8_t cube_level(unsigned coordinate)
{
    return uint8_t(coordinate ? coordinate * 40 + 55 : 0);
}

void set_entry(palette_layer &layer, unsigned index, rgb colour)
{
    layer.values[index] = colour;
    layer.present[index] = true;
}

void clear_layer(palette_layer &layer) { smemclr(&layer, sizeof(layer)); }

void load_conf_layer(Terminal *term)
{
    palette_layer &layer = term->subpalettes[PALETTE_CONF];
    for (unsigned i = 0; i < CONF_NCOLOURS; i++) {
        const rgb c = {uint8_t(conf_get_int_int(term->conf, CONF_Colour, int(3 * i))),
                       uint8_t(conf_get_int_int(term->conf, CONF_Colour, int(3 * i + 1))),
                       uint8_t(conf_get_int_int(term->conf, CONF_Colour, int(3 * i + 2)))};
        set_entry(layer, colour_indices_conf_to_osc4[i], c);
    }
    for (unsigned i = CUBE_FIRST; i < GREY_END; i++)
        set_entry(layer, i, palette_cube_or_grey(i));
}

bool rgb_equal(rgb a, rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

}  // namespace

rgb palette_cube_or_grey(unsigned index)
{
    kx_assert(index >= CUBE_FIRST && index < GREY_END);
    if (index >= GREY_FIRST) {
        const uint8_t level = uint8_t(8 + 10 * (index - GREY_FIRST));
        return rgb{level, level, level};
    }
    const unsigned n = index - CUBE_FIRST;
    return rgb{cube_level(n / 36), cube_level(n / 6 % 6), cube_level(n % 6)};
}

void palette_reset(Terminal *term, bool keep_sequence_colours)
{
    load_conf_layer(term);
    clear_layer(term->subpalettes[PALETTE_PLATFORM]);
    if (term->win && term->win->vt->palette_get_overrides)
        term->win->vt->palette_get_overrides(term->win, term);
    if (!keep_sequence_colours)
        clear_layer(term->subpalettes[PALETTE_SEQUENCE]);
    palette_rebuild(term);
}

void palette_rebuild(Terminal *term)
{
    unsigned min_changed = OSC4_NCOLOURS, max_changed = 0;
    for (unsigned i = 0; i < OSC4_NCOLOURS; i++) {
        const palette_layer *source = nullptr;
        for (int layer = PALETTE_NLAYERS - 1; layer >= 0 && !source; layer--)
            if (term->subpalettes[layer].present[i])
                source = &term->subpalettes[layer];
        kx_assert(source); /* the configuration layer is always complete */
        if (!rgb_equal(term->live_palette[i], source->values[i])) {
            term->live_palette[i] = source->values[i];
            min_changed = std::min(min_changed, i);
            max_changed = std::max(max_changed, i);
        }
    }
    if (min_changed > max_changed)
        return;
    if (term->palette_due) {
        term->palette_due_from = std::min(term->palette_due_from, min_changed);
        term->palette_due_to = std::max(term->palette_due_to, max_changed + 1);
    } else {
        term->palette_due = true;
        term->palette_due_from = min_changed;
        term->palette_due_to = max_changed + 1;
    }
    term_invalidate(term);
}

void term_notify_palette_changed(Terminal *term) { palette_reset(term, true); }

void term_palette_override(Terminal *term, unsigned index, uint32_t colour)
{
    kx_assert(index < OSC4_NCOLOURS);
    set_entry(term->subpalettes[PALETTE_PLATFORM], index,
              rgb{uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16)});
}

void term_palette_set_sequence_colour(Terminal *term, unsigned index, rgb colour)
{
    kx_assert(index < OSC4_NCOLOURS);
    set_entry(term->subpalettes[PALETTE_SEQUENCE], index, colour);
    palette_rebuild(term);
}
