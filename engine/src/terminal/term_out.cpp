/*
 * The parser loop: received bytes wait in pending_input and are taken a chunk at a time, logged
 * as raw traffic, copied to the printer, decoded (term_translate.cpp) and handed to the handler
 * of the current state (parser.h); runs of printable ASCII take the run path (print_run.cpp)
 * and CSI sequences go to the CSI collector whole. Parsing stops while a window
 * request is outstanding or a selection is being dragged; the held bytes stay queued until
 * term_out runs again.
 */
#include "terminal/parser.h"

#include "base/memory.h"
#include "logging/log_context.h"
#include "terminal/edit.h"
#include "terminal/selection.h"
#include "terminal/term_window.h"


namespace {

/* Malformed input shows as a checkerboard. */
constexpr uint32_t ERROR_CHAR = CHARSET_LINE_DRAWING | 'a';

bool is_c1(uint32_t c) { return c >= 0x80 && c <= 0x9F; }
bool is_c0(uint32_t c) { return c < 0x20; }

void print_char(Terminal *term, uint32_t c)
{
    term_display_graphic_char(term, c);
    term->last_printed = c;
}

/* One character (or, outside top level, one raw byte) in the current state. */
void parse_char(Terminal *term, uint32_t c)
{
    if (term->parser_state < DO_CTRLS) {
        if (is_c1(c) && !term->vt52_active && compat(term, COMPAT_VT220)) {
            if (c == 0x9A)
                return;
            term->parser_state = SEEN_ESC;
            term->param_marker = 0;
            c -= 0x40;
            term_esc_byte(term, c);
            return;
        }
        if (c == 0x7F && compat(term, COMPAT_OTHER)) {
            term_backspace_erase(term);
            return;
        }
        if (is_c0(c)) {
            term_control_char(term, c);
            return;
        }
    }

    switch (term->parser_state) {
    case TOPLEVEL:
        print_char(term, c);
        break;
    case SEEN_ESC:
        term_esc_byte(term, c);
        break;
    case SEEN_CSI:
        term_csi_byte(term, c);
        break;
    case VT52_ESC:
    case VT52_Y1:
    case VT52_Y2:
    case VT52_FG:
    case VT52_BG:
        term_vt52_byte(term, c);
        break;
    default:
        term_string_byte(term, c);
        break;
    }
}

void parse_byte(Terminal *term, uint8_t byte)
{
    if (term->logctx)
        logtraffic(term->logctx, byte, LogType::raw);
    if (term->printing && term_print_byte(term, byte))
        return;

    if (term->parser_state != TOPLEVEL) {
        parse_char(term, byte);
    } else {
        uint32_t c = term_translate(term, byte);
        if (c == UCSINCOMPLETE)
            return;
        if (c == UCSTRUNCATED || c == UCSINVALID) {
            print_char(term, ERROR_CHAR);
            if (c == UCSINVALID)
                return;
            // The byte that broke the sequence starts afresh.
            c = term_translate(term, byte);
            if (c == UCSINCOMPLETE)
                return;
            if (c == UCSINVALID || c == UCSTRUNCATED) {
                print_char(term, ERROR_CHAR);
                return;
            }
        }
        parse_char(term, c);
    }

    if (term->selection_state != SELECTION_NONE) {
        term_pos next = term->curs;
        incpos(next, term->cols);
        check_selection(term, term->curs, next);
    }
}

bool output_held(const Terminal *term)
{
    return term->win_resize_pending != 0 || term->selection_state == SELECTION_DRAGGING;
}

}  // namespace

size_t term_data(Terminal *term, const void *data, size_t len)
{
    bufchain_add(&term->pending_input, data, len);
    term_out(term, true);
    return bufchain_size(&term->pending_input);
}

size_t term_write(Terminal *term, const void *data, size_t len)
{
    return term_data(term, data, len);
}

void term_out(Terminal *term, bool from_data)
{
    // The gate's inputs may have been set directly since the last feed: take it afresh.
    term_update_run_path(term);
    if (term->parsing_now || term->selection_state == SELECTION_DRAGGING)
        return;
    term->parsing_now = true;

    while (!output_held(term) && bufchain_size(&term->pending_input) > 0) {
        ptrlen chunk = bufchain_prefix(&term->pending_input);
        const auto *bytes = static_cast<const uint8_t *>(chunk.ptr);
        size_t used = 0;
        while (used < chunk.len && !output_held(term)) {
            // Text and the sequences between it go as one run; a sequence the run declines, or
            // one resumed, goes to the CSI collector whole.
            const int state = term->parser_state;
            size_t run = 0;
            if (state == TOPLEVEL)
                run = term_print_run(term, bytes + used, chunk.len - used);
            if (!run && (state == SEEN_CSI || (state == TOPLEVEL && bytes[used] == 0x1B)))
                run = term_csi_run(term, bytes + used, chunk.len - used);
            if (run)
                used += run;
            else
                parse_byte(term, bytes[used++]);
        }
        bufchain_consume(&term->pending_input, used);
    }
    term->parsing_now = false;

    if (!from_data && term->win)
        win_unthrottle(term->win, bufchain_size(&term->pending_input));
    term_print_flush(term);
    if (term->logctx && term->log_flush)
        logflush(term->logctx);
}

void term_out_cb(void *ctx)
{
    auto *term = static_cast<Terminal *>(ctx);
    term_out(term, false);
}
