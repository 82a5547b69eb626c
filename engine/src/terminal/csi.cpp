/*
 * CSI sequences: collecting the parameters and the marker after ESC [ or 0x9B (state
 * SEEN_CSI), then acting on the final byte. C0 controls inside the sequence have already been
 * executed by the parser loop (term_out.cpp) without ending it. When no one watches single
 * bytes, the loop hands a sequence over whole from its ESC [ to its final byte, and the print
 * run has one that ends it collected, to act on once the run is done.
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

/* Whether ESC is a control in the shown set, and opens a sequence in the classes in force. */
[[gnu::always_inline]] inline bool esc_is_control(Terminal *term)
{
    /* A control in the line set translates to itself in every mode; otherwise the translator
     * decides. */
    return compat(term, COMPAT_ANSIMIN) &&
           (term->ucsdata->control[0x1B] != 0xFF || term_translate(term, 0x1B) == 0x1B);
}

/* Whether ESC at top level would open an escape sequence exactly as the byte path opens one:
 * no UTF-8 sequence it would break, not VT52, ESC a control. */
[[gnu::always_inline]] inline bool esc_opens_sequence(Terminal *term)
{
    return term->utf8_decoder.chars_left == 0 && !term->vt52_active && esc_is_control(term);
}

/* Parameters and markers from bytes[n..len) in state SEEN_CSI, collected up to the final byte or
 * before any other byte (a control, DEL or a high byte: the byte path knows what it does there).
 * Returns the index it stopped at. */
[[gnu::always_inline]] inline size_t collect(Terminal *term, const uint8_t *bytes, size_t n, size_t len)
{
    param_collector params(term);
    for (; n < len; n++) {
        const uint8_t c = bytes[n];
        if (unsigned(c - '0') <= 9)
            params.digit(c - '0');
        else if (c == ';')
            params.separator();
        else if (c >= 0x20 && c <= 0x3F)
            add_marker(term, c);
        else
            break;
    }
    params.store();
    return n;
}

bool is_final(uint8_t c) { return c >= 0x40 && c <= 0x7E; }

/* The parameters and marker as a new sequence starts. */
void clear_params(Terminal *term)
{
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

/* ESC [ at the start of bytes[0..len). */
bool starts_csi(const uint8_t *bytes, size_t len) { return len >= 2 && bytes[0] == 0x1B && bytes[1] == '['; }

/* The same at top level, where it opens a sequence. */
[[gnu::always_inline]] inline bool opens_sequence(Terminal *term, const uint8_t *bytes, size_t len)
{
    return starts_csi(bytes, len) && esc_opens_sequence(term);
}

}  // namespace

void term_start_csi(Terminal *term)
{
    term->parser_state = SEEN_CSI;
    clear_params(term);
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
        n = 2;
    }
    n = collect(term, bytes, n, len);
    if (n == len || !is_final(bytes[n]))
        return n;
    finish_csi(term, bytes[n]);
    return n + 1;
}

size_t term_csi_read(Terminal *term, const uint8_t *bytes, size_t len)
{
    /* The run's open gate already holds the parser at top level, no byte watched, no partial
     * UTF-8 and no VT52. */
    if (!starts_csi(bytes, len) || !esc_is_control(term))
        return 0;
    /* At top level throughout, as after a final byte; a declined sequence is read again from its
     * ESC, and that clears what was collected here. */
    clear_params(term);
    const size_t n = collect(term, bytes, 2, len);
    return n < len && is_final(bytes[n]) ? n + 1 : 0;
}
