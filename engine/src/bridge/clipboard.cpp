/*
 * Copied text: the clipboard slot of the window table fills the handle's one copy buffer, a
 * mouse selection written to the autocopy clipboard is also kept apart for the application to
 * take once, and the copy calls ask the emulator (terminal/copy.h) for its selection or for
 * everything.
 */
#include "bridge/kx_terminal.h"

#include "base/strbuf.h"
#include "base/strutils.h"
#include "bridge/utf8_text.h"
#include "terminal/copy.h"
#include "terminal/terminal.h"

#include <algorithm>

namespace {

constexpr uint64_t LOCAL_SELECTION_CAP = 4194304;

} // namespace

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

const char *kx_terminal_copy(kx_terminal *t, int all)
{
    replace_owned_text(&t->copy_text, dupstr(""));
    /* the emulator writes to the autocopy clipboard; the flag keeps that from being autocopy */
    const int clipboard = KX_CLIPBOARD_AUTOCOPY;
    t->copy_in_progress = true;
    t->copy_gave_up = false;
    if (all)
        t->copy_gave_up = !term_copyall(t->term, &clipboard, 1);
    else
        term_request_copy(t->term, &clipboard, 1);
    t->copy_in_progress = false;
    return t->copy_text;
}

int kx_terminal_copy_gave_up(kx_terminal *t) { return t->copy_gave_up ? 1 : 0; }

int kx_terminal_local_selection(kx_terminal *t, uint64_t maximum, const char **text,
                                size_t *length)
{
    uint64_t cap = std::min(maximum, LOCAL_SELECTION_CAP);
    strbuf *sb = strbuf_new();
    const Terminal *term = t->term;
    for (int i = 0; i < term->kept_selection_length; i++) {
        utf8_append_chars(sb, term->kept_selection_text + i, 1);
        if (sb->len > cap) {
            strbuf_free(sb);
            *text = nullptr;
            *length = 0;
            return 0;
        }
    }
    *length = sb->len;
    replace_owned_text(&t->copy_text, strbuf_to_str(sb));
    *text = t->copy_text;
    return 1;
}
