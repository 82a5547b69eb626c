/*
 * The window title: the title slots of the window table (remote title sequences and the
 * "wintitle" option both arrive here) and kx_terminal_title. Whatever the remote side sends,
 * the application gets valid UTF-8 with no control characters.
 */
#include "bridge/kx_terminal.h"

#include "base/strbuf.h"
#include "bridge/utf8_text.h"
#include "charset/codepage_convert.h"

#include <cstring>

namespace {

/* C0, DEL and C1 would let a remote title steer whatever the application shows it in. */
bool is_control(uint32_t ch)
{
    return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F);
}

} // namespace

void kx_set_title(TermWin *win, const char *title, int codepage)
{
    strbuf *chars = strbuf_new();
    put_mb_to_wc(chars, codepage, title, int(strlen(title)));
    size_t n = chars->len / sizeof(uint32_t);
    strbuf *out = strbuf_new();
    for (size_t i = 0; i < n; i++) {
        uint32_t ch;
        memcpy(&ch, chars->bytes + i * sizeof(ch), sizeof(ch));
        if (!is_control(ch))
            utf8_append_chars(out, &ch, 1);
    }
    strbuf_free(chars);
    replace_owned_text(&handle_of(win)->title, strbuf_to_str(out));
}

const char *kx_terminal_title(kx_terminal *t)
{
    return t->title;
}
