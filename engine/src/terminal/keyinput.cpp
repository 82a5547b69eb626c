/*
 * Typed input (keyinput.h): code-page conversion through codepage_convert.h and the line
 * character-set tables, and the shared sending path that ends in the output channel. Pastes
 * (paste.h) and the key and mouse encoders (keys.h, mouse.h) send through here.
 */
#include "terminal/keyinput.h"

#include "base/memory.h"
#include "base/strbuf.h"
#include "charset/codepage_convert.h"
#include "charset/line_charset.h"
#include "terminal/display_events.h"
#include "terminal/parser.h"
#include "terminal/paste.h"
#include "terminal/terminal.h"
#include "text/utf8.h"

#include <climits>

namespace {

int line_codepage(Terminal *term)
{
    return term_in_utf8(term) ? CP_UTF8 : term->ucsdata->line_codepage;
}

void send_buffer(Terminal *term, strbuf *buf, bool interpret)
{
    kx_assert(buf->len <= INT_MAX);
    if (buf->len > 0)
        term_keyinput_internal(term, buf->text, int(buf->len), interpret);
}

}  // namespace

void term_encode_for_line(Terminal *term, strbuf *out, const uint32_t *chars, int n)
{
    if (!term_in_utf8(term)) {
        put_wc_to_mb(out, term->ucsdata->line_codepage, chars, n, "");
        return;
    }
    for (int i = 0; i < n; i++) {
        uint32_t c = chars[i];
        if (c >= 0xD800 && c <= 0xDFFF)
            c = '.';
        BinarySink_put_utf8_char(BinarySink_UPCAST(out), c);
    }
}

strbuf *term_input_data_from_charset(Terminal *term, int codepage, const void *bytes, int len)
{
    strbuf *wide = strbuf_new();
    put_mb_to_wc(wide, codepage, static_cast<const char *>(bytes), len);
    strbuf *out = strbuf_new();
    term_encode_for_line(term, out, reinterpret_cast<const uint32_t *>(wide->bytes),
                         int(wide->len / sizeof(uint32_t)));
    strbuf_free(wide);
    return out;
}

void term_keyinput(Terminal *term, int codepage, const void *bytes, int len)
{
    if (codepage < 0 || codepage == line_codepage(term)) {
        term_keyinput_internal(term, bytes, len, true);
        return;
    }
    strbuf *buf = term_input_data_from_charset(term, codepage, bytes, len);
    send_buffer(term, buf, true);
    strbuf_free(buf);
}

void term_keyinputw(Terminal *term, const uint32_t *chars, int n)
{
    term_send_chars(term, chars, n, true);
}

void term_send_chars(Terminal *term, const uint32_t *chars, int n, bool interpret)
{
    strbuf *buf = strbuf_new();
    term_encode_for_line(term, buf, chars, n);
    send_buffer(term, buf, interpret);
    strbuf_free(buf);
}

void term_keyinput_internal(Terminal *term, const void *bytes, int len, bool interpret)
{
    kx_assert(len >= 0);
    if (term->local_echo) {
        /* SRM reset: the bytes are shown as if the child had sent them. */
        bufchain_add(&term->pending_input, bytes, size_t(len));
        if (!term->parsing_now)
            term_out(term, false);
    }
    if (interpret)
        term_bracketed_paste_end(term);
    term_send(term, bytes, size_t(len));
    term_seen_key_event(term);
}

void term_seen_key_event(Terminal *term)
{
    /* Bells from deliberate typing (say, completion that fails) are wanted, however many. */
    term->bell_overloaded = false;
    term->bell_count = 0;
    if (term->scroll_on_key) {
        term->view_offset = 0;
        term->scrollbar_due = true;
        term_schedule_update(term);
    }
}
