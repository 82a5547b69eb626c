/*
 * Typed text, special keys and numeric-keypad keys from the application, turned into the
 * emulator's keyboard input (terminal/keyinput.h) through its key encoders (terminal/keys.h).
 * Alt adds one ESC before a sequence unless the encoder has folded it in.
 */
#include "bridge/kx_terminal.h"

#include "terminal/keyinput.h"
#include "terminal/keys.h"

#include <climits>
#include <cstring>

namespace {

constexpr int KEY_UP = 1, KEY_LEFT = 4, KEY_HOME = 5, KEY_PAGE_DOWN = 10, KEY_F1 = 101,
              KEY_F20 = 120;

/* Home, End, Insert, Delete, Page Up, Page Down in the order of their key codes. */
constexpr small_keypad_key editing_keys[] = {SKK_HOME,   SKK_END,  SKK_INSERT,
                                             SKK_DELETE, SKK_PGUP, SKK_PGDN};

constexpr char keypad_chars[] = "0123456789./*+-=,G\r";

/* The sequence with one ESC before it when alt was not folded in; one write to the child. */
void send_key(kx_terminal *t, const char *seq, int len, bool alt, bool consumed_alt)
{
    char buf[KEY_SEQUENCE_MAX + 1];
    int n = 0;
    if (alt && !consumed_alt)
        buf[n++] = '\x1b';
    memcpy(buf + n, seq, size_t(len));
    term_keyinput(t->term, -1, buf, n + len);
}

} // namespace

void kx_terminal_input(kx_terminal *t, const char *utf8, size_t length)
{
    /* the emulator counts in int; a longer text goes in pieces cut at character starts */
    while (length > 0) {
        size_t n = length < size_t(INT_MAX) ? length : size_t(INT_MAX);
        while (n < length && (uint8_t(utf8[n]) & 0xC0) == 0x80)
            n--;
        term_keyinput(t->term, CP_UTF8, utf8, int(n));
        utf8 += n;
        length -= n;
    }
}

void kx_terminal_key(kx_terminal *t, int key, int shift, int ctrl, int alt)
{
    char seq[KEY_SEQUENCE_MAX];
    bool consumed_alt = false;
    int n = 0;
    if (key >= KEY_UP && key <= KEY_LEFT)
        n = format_arrow_key(seq, t->term, "ABCD"[key - KEY_UP], shift, ctrl, alt, &consumed_alt);
    else if (key >= KEY_HOME && key <= KEY_PAGE_DOWN)
        n = format_small_keypad_key(seq, t->term, editing_keys[key - KEY_HOME], shift, ctrl, alt,
                                    &consumed_alt);
    else if (key >= KEY_F1 && key <= KEY_F20)
        n = format_function_key(seq, t->term, key - KEY_F1 + 1, shift, ctrl, alt, &consumed_alt);
    if (n > 0)
        send_key(t, seq, n, alt, consumed_alt);
}

int kx_terminal_keypad_key(kx_terminal *t, int character, int shift, int ctrl, int alt)
{
    if (character < 1 || character > 127 || !strchr(keypad_chars, character))
        return 0;
    char seq[KEY_SEQUENCE_MAX];
    int n = format_numeric_keypad_key(seq, t->term, char(character), shift, ctrl);
    if (n <= 0)
        return 0;
    send_key(t, seq, n, alt, false);
    return 1;
}
