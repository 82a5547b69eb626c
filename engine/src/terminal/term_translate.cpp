/*
 * Received bytes to characters: UTF-8 sequences with this terminal's rules for overlong,
 * surrogate and out-of-range values, or single bytes through the selected G-set or the SCO
 * alternate set, tagged for the line character-set tables (charset/line_charset.h).
 */
#include "terminal/parser.h"

#include "charset/line_charset.h"

namespace {

bool is_line_control(const Terminal *term, uint32_t byte)
{
    return term->ucsdata->control[byte] != 0xFF;
}

/* The smallest value a sequence of each length may encode. */
constexpr uint32_t utf8_minimum[7] = {0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};

uint32_t finish_utf8(uint32_t t, int size)
{
    if (t < utf8_minimum[size])
        return UCSINVALID;
    if (t == 0x2028 || t == 0x2029)
        return 0x85; /* NEL */
    if (t < 0xA0)
        return UCS_REPLACEMENT;
    if ((t >= 0xD800 && t <= 0xDFFF) || t > 0x10FFFF || t == 0xFFFE || t == 0xFFFF)
        return UCSINVALID;
    if (t == 0xFEFF)
        return UCSINCOMPLETE; /* a byte-order mark is swallowed */
    return t;
}

uint32_t translate_utf8(Terminal *term, uint32_t c)
{
    term_utf8_decoder &d = term->utf8_decoder;
    if (d.chars_left) {
        if ((c & 0xC0) != 0x80) {
            d.chars_left = 0;
            term_update_run_path(term);
            return UCSTRUNCATED;
        }
        d.value = (d.value << 6) | (c & 0x3F);
        if (--d.chars_left)
            return UCSINCOMPLETE;
        term_update_run_path(term);
        return finish_utf8(d.value, d.size);
    }

    if (c < 0x80) {
        if (is_line_control(term, c))
            return c;
        if (term->utf8_linedraw && term->charset_slots[term->active_slot] == CHARSET_LINE_DRAWING)
            return CHARSET_LINE_DRAWING | c;
        return CHARSET_ASCII | c;
    }

    // Lead bytes of 2- to 6-byte sequences: the value bits below the leading ones.
    for (int size = 2; size <= 6; size++) {
        uint32_t lead_mask = 0xFF << (7 - size) & 0xFF;
        uint32_t lead = 0xFF << (8 - size) & 0xFF;
        if ((c & lead_mask) == lead) {
            d.size = size;
            d.chars_left = size - 1;
            d.value = c & ~lead_mask & 0xFF;
            term_update_run_path(term);
            return UCSINCOMPLETE;
        }
    }
    return UCSINVALID;
}

uint32_t translate_byte(Terminal *term, uint32_t c)
{
    if (term->sco_charset_mode != SCO_CHARSET_OFF) {
        if (c == 0x1B || c == '\n' || c == '\r' || c == '\b')
            return c;
        if (term->sco_charset_mode == SCO_CHARSET_HIGH_BIT)
            c |= 0x80;
        return CHARSET_SCO | c;
    }

    switch (term->charset_slots[term->active_slot]) {
    case CHARSET_LINE_DRAWING:
        return is_line_control(term, c) ? c : CHARSET_LINE_DRAWING | c;
    case CHARSET_UK:
        if (c == '#')
            return CHARSET_LINE_DRAWING | '}'; /* the pound sign */
        [[fallthrough]];
    case CHARSET_ASCII:
        return is_line_control(term, c) ? c : CHARSET_ASCII | c;
    case CHARSET_SCO:
        return c >= 0x20 ? CHARSET_SCO | c : c;
    default:
        return c;
    }
}

}  // namespace

bool term_in_utf8(const Terminal *term)
{
    return term->utf_mode || term->ucsdata->line_codepage == CP_UTF8;
}

uint32_t term_translate(Terminal *term, uint32_t c)
{
    return term_in_utf8(term) ? translate_utf8(term, c) : translate_byte(term, c);
}
