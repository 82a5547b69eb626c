/*
 * String sequences: OSC (titles, the colour query, word classes), DCS, SOS, PM and APC (read
 * and ignored) and the Linux palette sequence ESC ] P, states SEEN_OSC to OSC_MAYBE_ST_UTF8 of
 * parser.h. Titles wait in the terminal for the paint pass; replies go to the reply channel.
 */
#include "terminal/parser.h"

#include "base/strutils.h"
#include "base/memory.h"
#include "charset/line_charset.h"
#include "terminal/display_events.h"
#include "terminal/palette.h"

#include <cstring>

namespace {

constexpr uint32_t ST_C1 = 0x9C;
constexpr uint32_t UTF8_C1_LEAD = 0xC2; /* C1 controls in UTF-8 are 0xC2 0x80-0x9F */
constexpr int LINUX_PALETTE_DIGITS = 7;

bool is_digit(uint32_t c) { return c >= '0' && c <= '9'; }

void store(Terminal *term, uint32_t c)
{
    if (term->string_length < TERM_MAX_STRING)
        term->string_bytes[term->string_length++] = char(c);
}

void begin_text(Terminal *term)
{
    term->parser_state = OSC_STRING;
    term->string_length = 0;
}

/* A hexadecimal digit's value up to limit, or -1. */
int hex_value(uint32_t c, int limit)
{
    int v = is_digit(c)              ? int(c - '0')
            : c >= 'a' && c <= 'z' ? int(c - 'a') + 10
            : c >= 'A' && c <= 'Z' ? int(c - 'A') + 10
                                   : -1;
    return v <= limit ? v : -1;
}

void set_title(Terminal *term, char *&title, int &codepage, bool &pending)
{
    sfree(title);
    title = dupstr(term->string_bytes);
    codepage = term->ucsdata->line_codepage;
    pending = true;
    term_schedule_update(term);
}

void do_title_osc(Terminal *term)
{
    const uint32_t which = term->params[0];
    if (term->no_remote_wintitle)
        return;
    if (which == 0 || which == 1)
        set_title(term, term->icon_title, term->icon_title_codepage, term->icon_title_pending);
    if (which == 0 || which == 2 || which == 21)
        set_title(term, term->window_title, term->window_title_codepage,
                  term->window_title_pending);
}

/* OSC 4 ; index ; ? : the live colour, each channel in 16 bits. */
void report_colour(Terminal *term, uint32_t index)
{
    if (index >= OSC4_NCOLOURS)
        return;
    const rgb c = term->live_palette[index];
    term_sendf(term, "\x1b]4;%u;rgb:%04x/%04x/%04x\x07", unsigned(index), c.r * 257u,
               c.g * 257u, c.b * 257u);
}

/* The parameter states: the number before the string. */
void osc_param_byte(Terminal *term, uint32_t c)
{
    uint32_t &param = term->params[term->param_count - 1];
    if (is_digit(c)) {
        add_param_digit(param, c);
    } else if (c == ST_C1) {
        if (!compat(term, COMPAT_VT220))
            do_osc(term);
    } else if (c == UTF8_C1_LEAD) {
        if (term_in_utf8(term))
            term->parser_state = OSC_MAYBE_ST_UTF8;
    } else if (term->parser_state == SEEN_OSC_W) {
        begin_text(term);
    } else if (c == ';' && term->param_count == 1 && term->params[0] == 4) {
        open_param(term);
    } else if (c == ';') {
        begin_text(term);
    } else if (c == 'L' && param == 2) {
        param = 1;
    } else if (c == 'P') {
        term->parser_state = SEEN_OSC_P;
        term->string_length = 0;
    } else if (c == 'R') {
        palette_reset(term, false);
        term_invalidate(term);
        term->parser_state = TOPLEVEL;
    } else if (c == 'W') {
        term->parser_state = SEEN_OSC_W;
        term->string_kind = STRING_OSC_W;
    } else {
        begin_text(term);
    }
}

/* ESC ] P n rr gg bb: seven digits, the first a colour number 0-21. */
void linux_palette_byte(Terminal *term, uint32_t c)
{
    int v = hex_value(c, term->string_length == 0 ? 21 : 15);
    if (v < 0) {
        term->parser_state = TOPLEVEL;
        return;
    }
    term->string_bytes[term->string_length++] = char(v);
    if (term->string_length < LINUX_PALETTE_DIGITS)
        return;
    const char *d = term->string_bytes;
    term->parser_state = TOPLEVEL;
    term_palette_set_sequence_colour(term, colour_indices_oscp_to_osc4[int(d[0])],
                                     rgb{uint8_t(d[1] << 4 | d[2]), uint8_t(d[3] << 4 | d[4]),
                                         uint8_t(d[5] << 4 | d[6])});
}

void string_text_byte(Terminal *term, uint32_t c)
{
    switch (c) {
    case 0x07:
        do_osc(term);
        break;
    case '\n':
    case '\r':
        term->parser_state = TOPLEVEL;
        break;
    case 0x1B:
        term->parser_state = OSC_MAYBE_ST;
        break;
    case ST_C1:
        if (!term_in_utf8(term) && term->ucsdata->control[ST_C1] != 0xFF)
            do_osc(term);
        else
            store(term, c);
        break;
    case UTF8_C1_LEAD:
        if (term_in_utf8(term)) {
            term->parser_state = OSC_MAYBE_ST_UTF8;
            break;
        }
        [[fallthrough]];
    default:
        store(term, c);
        break;
    }
}

}  // namespace

void term_start_string(Terminal *term, int kind)
{
    term->parser_state = SEEN_OSC;
    term->string_kind = kind;
    term->params[0] = 0;
    term->param_count = 1;
    term->string_length = 0;
}

void term_string_byte(Terminal *term, uint32_t c)
{
    switch (term->parser_state) {
    case SEEN_OSC:
    case SEEN_OSC_W:
        osc_param_byte(term, c);
        break;
    case SEEN_OSC_P:
        linux_palette_byte(term, c);
        break;
    case OSC_STRING:
        string_text_byte(term, c);
        break;
    case OSC_MAYBE_ST:
        if (c == '\\') {
            do_osc(term);
        } else {
            term->parser_state = SEEN_ESC;
            term->param_marker = 0;
            term_esc_byte(term, c);
        }
        break;
    case OSC_MAYBE_ST_UTF8:
        if (c == ST_C1) {
            do_osc(term);
        } else {
            term->parser_state = OSC_STRING;
            store(term, UTF8_C1_LEAD);
            store(term, c);
        }
        break;
    }
}

void do_osc(Terminal *term)
{
    term->parser_state = TOPLEVEL;
    term->string_bytes[term->string_length] = '\0';
    switch (term->string_kind) {
    case STRING_OSC:
        if (term->params[0] == 4) {
            if (strcmp(term->string_bytes, "?") == 0)
                report_colour(term, term->params[1]);
        } else {
            do_title_osc(term);
        }
        break;
    case STRING_OSC_W:
        for (int i = 0; i < term->string_length; i++)
            term->word_class_table[uint8_t(term->string_bytes[i])] = int(term->params[0]);
        break;
    default:
        break; /* DCS, SOS, PM and APC are read and ignored */
    }
}
