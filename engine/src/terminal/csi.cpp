/*
 * CSI sequences: collecting the parameters and the marker after ESC [ or 0x9B (state
 * SEEN_CSI), then acting on the final byte. C0 controls inside the sequence have already been
 * executed by the parser loop (term_out.cpp) without ending it. The loop hands runs of digits
 * and separators over whole when no one watches single bytes.
 */
#include "terminal/parser.h"

#include "terminal/selection.h"

namespace {

void add_digit(Terminal *term, uint32_t c)
{
    add_param_digit(term->params[term->param_count - 1], c);
    if (term->param_count <= 3)
        term->params_given |= 1u << (term->param_count - 1);
}

void next_param(Terminal *term)
{
    if (term->param_count < TERM_MAX_PARAMS)
        term->params[term->param_count++] = 0;
}

}  // namespace

void term_start_csi(Terminal *term)
{
    term->parser_state = SEEN_CSI;
    term->param_count = 1;
    for (uint32_t &p : term->params)
        p = 0;
    term->params_given = 0;
    term->param_marker = 0;
}

void term_csi_byte(Terminal *term, uint32_t c)
{
    if (c >= '0' && c <= '9') {
        add_digit(term, c);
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

size_t term_csi_params(Terminal *term, const uint8_t *bytes, size_t len)
{
    if (!term->fast_runs || term->logctx || term->printing ||
        term->selection_state != SELECTION_NONE)
        return 0;
    size_t n = 0;
    for (; n < len; n++) {
        const uint8_t c = bytes[n];
        if (c >= '0' && c <= '9')
            add_digit(term, c);
        else if (c == ';')
            next_param(term);
        else
            break;
    }
    return n;
}
