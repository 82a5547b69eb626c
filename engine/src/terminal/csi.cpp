/*
 * CSI sequences: collecting the parameters and the marker after ESC [ or 0x9B (state
 * SEEN_CSI), then acting on the final byte. C0 controls inside the sequence have already been
 * executed by the parser loop (term_out.cpp) without ending it. When no one watches single
 * bytes, the loop hands a sequence over whole from its ESC [ to its final byte; one found whole
 * in the buffer with short plain parameters is read by a tighter loop than the collector's.
 */
#include "terminal/parser.h"

#include "charset/line_charset.h"
#include "terminal/selection.h"

#include <algorithm>

namespace {

/*
 * The parameters being collected, held in locals while a run reads them, with the rules of
 * the byte path: digits accumulate into the current parameter, saturating at UINT32_MAX, and
 * count as given for the first three; ';' opens the next one, up to TERM_MAX_PARAMS, after which
 * further digits go on accumulating into the last.
 */
struct param_collector {
    Terminal *term;
    int last;       /* index of the current parameter */
    int opened;     /* as on entry: the run only adds parameters up to last */
    unsigned given;
    unsigned given_bit; /* what a digit adds to given: parameter last's bit, if it has one */
    uint64_t value;     /* of parameter last */

    explicit param_collector(Terminal *t)
        : term(t), last(t->param_count - 1), opened(t->params_opened), given(t->params_given),
          given_bit(bit_of(last)), value(t->params[last])
    {
    }

    void digit(unsigned d)
    {
        value = std::min<uint64_t>(value * 10 + d, UINT32_MAX);
        given |= given_bit;
    }

    void separator()
    {
        if (last == TERM_MAX_PARAMS - 1)
            return;
        term->params[last++] = uint32_t(value);
        given_bit = bit_of(last);
        value = 0;
    }

    void store()
    {
        term->params[last] = uint32_t(value);
        term->param_count = last + 1;
        term->params_opened = std::max(opened, last + 1);
        term->params_given = given;
    }

private:
    /* Only the first three parameters record being given. */
    static unsigned bit_of(int i) { return (1u << i) & 7u; }
};

/* A private marker or intermediate byte (0x20-0x2F, 0x3C-0x3F); several read as -1. */
void add_marker(Terminal *term, uint32_t c)
{
    const int marker = c == '?' ? 1 : int(c);
    term->param_marker = term->param_marker ? -1 : marker;
}

void finish_csi(Terminal *term, uint32_t c)
{
    term->parser_state = TOPLEVEL;
    do_csi(term, c);
}

/* Nothing that watches single bytes: the session log, the printer, a selection. The run path's
 * gate holds these among its conditions. */
bool bytes_unwatched(const Terminal *term)
{
    return term->run_path_open || (term->fast_runs && !term->logctx && !term->printing &&
                                   term->selection_state == SELECTION_NONE);
}

/* Whether ESC at top level would open an escape sequence exactly as the byte path opens one:
 * no UTF-8 sequence it would break, ESC a control in the shown set, not VT52. */
[[gnu::always_inline]] inline bool esc_opens_sequence(Terminal *term)
{
    /* A control in the line set translates to itself in every mode; otherwise the translator
     * decides. */
    return term->utf8_decoder.chars_left == 0 && !term->vt52_active &&
           compat(term, COMPAT_ANSIMIN) &&
           (term->ucsdata->control[0x1B] != 0xFF || term_translate(term, 0x1B) == 0x1B);
}

/* The parameters of a whole sequence after its ESC [ at bytes[0..len), when each is digits alone,
 * nine at most (so none saturates), and there are no more than are kept: read into the cleared
 * parameters as the collector reads them. Returns the index of the byte after them if it is a
 * final byte; 0 for anything else (markers, intermediates, ':', controls, longer numbers, a
 * sequence that may not end in the buffer), which the collector must then take from the start. */
[[gnu::always_inline]] inline size_t read_plain_parameters(Terminal *term, const uint8_t *bytes, size_t len)
{
    constexpr int MAX_DIGITS = 9;
    const uint8_t *p = bytes + 2, *const end = bytes + len;
    unsigned given = 0;
    int i = 0;
    bool plain = false;
    /* Room for a parameter's digits and the byte after them. */
    for (; end - p > MAX_DIGITS; i++, p++) {
        const uint8_t *const start = p, *const stop = p + MAX_DIGITS + 1;
        uint32_t value = 0;
        for (unsigned d; p < stop && (d = unsigned(*p) - '0') <= 9; p++)
            value = value * 10 + d;
        term->params[i] = value;
        given |= unsigned(p != start) << i;
        if (p == stop)
            break;
        if (*p != ';') {
            plain = *p >= 0x40 && *p <= 0x7E;
            break;
        }
        if (i == TERM_MAX_PARAMS - 1)
            break;
    }
    /* What was written reads as opened, so that the next clear covers it. */
    term->param_count = term->params_opened = i + 1;
    term->params_given = given & 7u;
    return plain ? size_t(p - bytes) : 0;
}

/* ESC [ at the start of bytes[0..len), at top level, where it opens a sequence. */
bool opens_sequence(Terminal *term, const uint8_t *bytes, size_t len)
{
    return len >= 2 && bytes[0] == 0x1B && bytes[1] == '[' && esc_opens_sequence(term);
}

}  // namespace

void term_start_csi(Terminal *term)
{
    term->parser_state = SEEN_CSI;
    /* Only the parameters opened since the last clear can be other than 0; parameter 0 is
     * written without being opened (OSC, VT52's ESC Y). They are cleared in blocks of fixed
     * size, which cost less than a call to clear just those opened, and keep the CSI run free
     * of calls until its action. */
    constexpr int BLOCK = 8;
    std::fill_n(term->params, BLOCK, 0u);
    if (term->params_opened > BLOCK)
        std::fill_n(term->params + BLOCK, TERM_MAX_PARAMS - BLOCK, 0u);
    term->params_opened = term->param_count = 1;
    term->params_given = 0;
    term->param_marker = 0;
}

void term_csi_byte(Terminal *term, uint32_t c)
{
    if ((c >= '0' && c <= '9') || c == ';') {
        param_collector params(term);
        c == ';' ? params.separator() : params.digit(c - '0');
        params.store();
    } else if (c >= 0x20 && c <= 0x3F) {
        add_marker(term, c);
    } else {
        finish_csi(term, c);
    }
}

size_t term_csi_run(Terminal *term, const uint8_t *bytes, size_t len)
{
    if (!bytes_unwatched(term))
        return 0;
    size_t n = 0;
    if (term->parser_state == TOPLEVEL) {
        if (!opens_sequence(term, bytes, len))
            return 0;
        term_start_csi(term);
        if (const size_t final = read_plain_parameters(term, bytes, len)) {
            finish_csi(term, bytes[final]);
            return final + 1;
        }
        term_start_csi(term);
        n = 2;
    }
    param_collector params(term);
    for (; n < len; n++) {
        const uint8_t c = bytes[n];
        if (unsigned(c - '0') <= 9) {
            params.digit(c - '0');
        } else if (c == ';') {
            params.separator();
        } else if (c >= 0x40 && c <= 0x7E) {
            params.store();
            finish_csi(term, c);
            return n + 1;
        } else if (c >= 0x20 && c <= 0x3F) {
            add_marker(term, c);
        } else {
            break; /* a control, DEL or a high byte: the byte path knows what it does here */
        }
    }
    params.store();
    return n;
}

size_t term_csi_read(Terminal *term, const uint8_t *bytes, size_t len)
{
    if (term->parser_state != TOPLEVEL || !bytes_unwatched(term) || !opens_sequence(term, bytes, len))
        return 0;
    term_start_csi(term);
    const size_t final = read_plain_parameters(term, bytes, len);
    /* Top level, as after a final byte; a declined sequence is read again from its ESC, and that
     * clears what was read here. */
    term->parser_state = TOPLEVEL;
    return final ? final + 1 : 0;
}
