/*
 * Copied text: the clipboard slot of the window table fills the handle's one copy buffer,
 * and a mouse selection written to the autocopy clipboard is also kept apart for the
 * application to take once.
 */
#include "bridge/kx_terminal.h"

#include "base/strbuf.h"
#include "base/strutils.h"
#include "bridge/utf8_text.h"

void kx_clip_write(TermWin *win, int clipboard, const uint32_t *text, const int *,
                   const truecolour *, int len, bool)
{
    kx_terminal *t = handle_of(win);
    strbuf *sb = strbuf_new();
    utf8_append_chars(sb, text, len > 0 ? size_t(len) : 0);
    replace_owned_text(&t->copy_text, strbuf_to_str(sb));
    if (clipboard == KX_CLIPBOARD_AUTOCOPY && !t->copy_in_progress) {
        replace_owned_text(&t->autocopy_text, dupstr(t->copy_text));
        t->autocopy_pending = true;
    }
}

const char *kx_terminal_take_autocopy(kx_terminal *t)
{
    if (!t->autocopy_pending)
        return nullptr;
    t->autocopy_pending = false;
    return t->autocopy_text;
}
