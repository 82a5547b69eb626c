/*
 * Pastes (paste.h): the filter applied to each character, the at-once path for short pastes
 * and the line-per-callback path for the rest. The bracketed-paste mode comes from CSI ? 2004
 * (term_modes, parser.h) unless DisableBracketedPaste; PasteControls is read from conf at each paste.
 */
#include "terminal/paste.h"

#include "base/memory.h"
#include "conf/conf.h"
#include "runtime/callback.h"
#include "terminal/keyinput.h"
#include "terminal/terminal.h"

#include <iterator>

namespace {

const char PASTE_START[] = "\x1b[200~";
const char PASTE_END[] = "\x1b[201~";

/* The clipboard's line separator, which the remote side wants as CR. */
const uint32_t sel_nl[] = {'\n'};

constexpr uint32_t ESC = 0x1B, CSI8 = 0x9B;

void send_marker(Terminal *term, const char (&marker)[7])
{
    term_keyinput_internal(term, marker, int(std::size(marker)) - 1, false);
}

bool is_control(uint32_t c) { return c <= 0x1F || (c >= 0x80 && c <= 0x9F); }

/* True when chars[i..] holds the code points of text. */
bool followed_by(const uint32_t *chars, int len, int i, const char *text)
{
    for (; *text; text++, i++)
        if (i >= len || chars[i] != uint32_t(static_cast<unsigned char>(*text)))
            return false;
    return true;
}

/* Would this character let pasted text close the bracket at the remote side? */
bool ends_bracket(const uint32_t *chars, int len, int i)
{
    return (chars[i] == ESC && followed_by(chars, len, i + 1, "[201~")) ||
           (chars[i] == CSI8 && followed_by(chars, len, i + 1, "201~"));
}

}  // namespace

void term_do_paste(Terminal *term, const uint32_t *chars, int len)
{
    if (len <= 0)
        return;
    term_seen_key_event(term);
    term_paste_free(term);
    term->paste_text = snewn(size_t(len) + 12, uint32_t);

    const bool bracketed = term->bracketed_paste && !term->no_bracketed_paste;
    if (bracketed) {
        send_marker(term, PASTE_START);
        term->paste_end_owed = true;
    }

    const bool keep_controls = conf_get_bool(term->conf, CONF_PasteControls);
    for (int i = 0; i < len; i++) {
        uint32_t c = chars[i];
        if (c == sel_nl[0])
            c = '\r';
        if (!keep_controls) {
            if (is_control(c) && c != '\b' && c != '\t' && c != '\r')
                continue;
        } else if (bracketed && ends_bracket(chars, len, i)) {
            continue;
        }
        term->paste_text[term->paste_length++] = c;
    }

    if (term->paste_length < PASTE_AT_ONCE_LIMIT) {
        term_send_chars(term, term->paste_text, term->paste_length, false);
        term_bracketed_paste_end(term);
        term_paste_free(term);
    }
    queue_toplevel_callback(term_paste_callback, term);
}

void term_paste_callback(void *ctx)
{
    Terminal *term = static_cast<Terminal *>(ctx);
    if (!term->paste_text)
        return;
    while (term->paste_sent < term->paste_length) {
        int n = 0;
        while (term->paste_sent + n < term->paste_length)
            if (term->paste_text[term->paste_sent + n++] == '\r')
                break;
        term_send_chars(term, term->paste_text + term->paste_sent, n, false);
        term->paste_sent += n;
        if (term->paste_sent < term->paste_length) {
            queue_toplevel_callback(term_paste_callback, term);
            return;
        }
    }
    term_bracketed_paste_end(term);
    term_paste_free(term);
}

void term_nopaste(Terminal *term)
{
    term_bracketed_paste_end(term);
    term_paste_free(term);
}

bool term_paste_pending(const Terminal *term)
{
    return term->paste_text && term->paste_sent < term->paste_length;
}

void term_bracketed_paste_end(Terminal *term)
{
    if (!term->paste_end_owed)
        return;
    term->paste_end_owed = false;
    send_marker(term, PASTE_END);
}

void term_paste_free(Terminal *term)
{
    sfree(term->paste_text);
    term->paste_text = nullptr;
    term->paste_length = term->paste_sent = 0;
}
