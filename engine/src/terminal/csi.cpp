/*
 * CSI sequences: collecting the parameters and the marker after ESC [ or 0x9B (state
 * SEEN_CSI), then acting on the final byte. C0 controls inside the sequence have already been
 * executed by the parser loop (term_out.cpp) without ending it. When no one watches single
 * bytes, the loop hands a sequence over whole from its ESC [ to its final byte.
 */
#include "terminal/parser.h"

#include "terminal/selection.h"

#include <algorithm>

namespace {

/* Digits of the current parameter at the start of bytes[0..len), saturating as
 * add_param_digit does; returns how many. */
size_t add_digits(Terminal *term, const uint8_t *bytes, size_t len)
{
    uint32_t &param = term->params[term->param_count - 1];
    uint64_t v = param;
    size_t n = 0;
    for (; n < len; n++) {
        const unsigned digit = unsigned(bytes[n]) - '0';
        if (digit > 9)
            break;
        v = std::min<uint64_t>(v * 10 + digit, UINT32_MAX);
    }
    param = uint32_t(v);
    if (n && term->param_count <= 3)
        term->params_given |= 1u << (term->param_count - 1);
    return n;
}

void next_param(Terminal *term)
{
    if (term->param_count < TERM_MAX_PARAMS)
        open_param(term);
}

/* Nothing that watches single bytes: the session log, the printer, a selection. */
bool bytes_unwatched(const Terminal *term)
{
    return term->fast_runs && !term->logctx && !term->printing &&
           term->selection_state == SELECTION_NONE;
}

/* Whether ESC at top level would open an escape sequence exactly as the byte path opens one:
 * no UTF-8 sequence it would break, ESC a control in the shown set, not VT52. */
bool esc_opens_sequence(Terminal *term)
{
    return term->utf8_decoder.chars_left == 0 && !term->vt52_active &&
           compat(term, COMPAT_ANSIMIN) && term_translate(term, 0x1B) == 0x1B;
}

}  // namespace

void term_start_csi(Terminal *term)
{
    term->parser_state = SEEN_CSI;
    /* Only the parameters opened since the last clear can be other than 0; parameter 0 is
     * written without being opened (OSC, VT52's ESC Y). */
    std::fill_n(term->params, std::max(term->params_opened, 1), 0u);
    term->params_opened = term->param_count = 1;
    term->params_given = 0;
    term->param_marker = 0;
}

void term_csi_byte(Terminal *term, uint32_t c)
{
    if (c >= '0' && c <= '9') {
        const uint8_t digit = uint8_t(c);
        add_digits(term, &digit, 1);
    } else if (c == ';') {
        next_param(term);
    } else if (c >= 0x20 && c <= 0x3F) {
        int marker = c == '?' ? 1 : int(c);
        term->param_marker = term->param_marker ? -1 : marker;
    } else {
        term->parser_state = TOPLEVEL;
        do_csi(term, c);
    }
}

size_t term_csi_run(Terminal *term, const uint8_t *bytes, size_t len)
{
    if (!bytes_unwatched(term))
        return 0;
    size_t n = 0;
    if (term->parser_state == TOPLEVEL) {
        if (len < 2 || bytes[0] != 0x1B || bytes[1] != '[' || !esc_opens_sequence(term))
            return 0;
        term_start_csi(term);
        n = 2;
    }
    while (n < len && term->parser_state == SEEN_CSI) {
        const uint8_t c = bytes[n];
        if (c >= '0' && c <= '9')
            n += add_digits(term, bytes + n, len - n);
        else if (c >= 0x20 && c <= 0x7E)
            term_csi_byte(term, bytes[n++]);
        else
            break; /* a control, DEL or a high byte: the byte path knows what it does here */
    }
    return n;
}
