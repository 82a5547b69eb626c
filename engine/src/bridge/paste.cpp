/*
 * Pastes from the application: UTF-8 text decoded to characters, a CR directly before an LF
 * dropped, and handed to the emulator's paste (terminal/paste.h), which brackets, filters and
 * paces it from its callbacks.
 */
#include "bridge/kx_terminal.h"

#include "base/strbuf.h"
#include "charset/codepage_convert.h"
#include "conf/conf.h"
#include "terminal/paste.h"
#include "terminal/terminal.h"

#include <cstring>
#include <vector>

namespace {

constexpr size_t PASTE_LIMIT = size_t(1) << 31; /* this long or longer is ignored */

} // namespace

void kx_terminal_paste_utf8(kx_terminal *t, const char *utf8, size_t length)
{
    if (length >= PASTE_LIMIT)
        return;
    strbuf *decoded = strbuf_new();
    put_mb_to_wc(decoded, CP_UTF8, utf8, int(length));
    size_t n = decoded->len / sizeof(uint32_t);
    std::vector<uint32_t> chars(n);
    if (n)
        memcpy(chars.data(), decoded->bytes, n * sizeof(uint32_t));
    strbuf_free(decoded);
    size_t kept = 0;
    for (size_t i = 0; i < n; i++) {
        if (chars[i] == '\r' && i + 1 < n && chars[i + 1] == '\n')
            continue;
        chars[kept++] = chars[i];
    }
    term_do_paste(t->term, chars.data(), int(kept));
}

void kx_terminal_paste(kx_terminal *t, const char *utf8)
{
    kx_terminal_paste_utf8(t, utf8, strlen(utf8));
}

int kx_terminal_paste_is_bracketed(kx_terminal *t)
{
    return t->term->bracketed_paste && !conf_get_bool(t->term->conf, CONF_DisableBracketedPaste)
               ? 1
               : 0;
}

int kx_terminal_has_pending_paste(kx_terminal *t)
{
    return term_paste_pending(t->term) ? 1 : 0;
}
