/*
 * Special-key sequences for every function-key mode (keys.h). The modes come from CSI sequences
 * (cursor_keys_app, keypad_app), VT52 and the cached keyboard settings in Terminal
 * (lifecycle.h). The xterm modifier parameter is 1 + Shift + 2 Alt + 4 Ctrl.
 */
#include "terminal/keys.h"

#include "base/memory.h"
#include "terminal/terminal.h"

#include <cstdio>
#include <iterator>

namespace {

int modifier_parameter(bool shift, bool ctrl, bool alt)
{
    return 1 + (shift ? 1 : 0) + (alt ? 2 : 0) + (ctrl ? 4 : 0);
}

bool application_cursor(const Terminal *term)
{
    return term->cursor_keys_app && !term->no_applic_c;
}

template <typename... Args> int put(char *buf, const char *format, Args... args)
{
    int n = snprintf(buf, KEY_SEQUENCE_MAX, format, args...);
    kx_assert(n > 0 && n < KEY_SEQUENCE_MAX);
    return n;
}

}  // namespace

int format_arrow_key(char *buf, Terminal *term, char key, bool shift, bool ctrl, bool alt,
                     bool *consumed_alt)
{
    bool app = application_cursor(term);
    if (term->vt52_active)
        return put(buf, "\x1b%c", key);
    if (term->sharrow_type == SHARROW_BITMAP) {
        if (alt)
            *consumed_alt = true;
        int m = modifier_parameter(shift, ctrl, alt);
        if (app)
            return put(buf, "\x1bO%c", key);
        if (m > 1)
            return put(buf, "\x1b[1;%d%c", m, key);
        return put(buf, "\x1b[%c", key);
    }
    if (term->sharrow_type == SHARROW_APPLICATION)
        app = app != ctrl;
    return put(buf, app ? "\x1bO%c" : "\x1b[%c", key);
}

int format_function_key(char *buf, Terminal *term, int key_number, bool shift, bool ctrl,
                        bool alt, bool *consumed_alt)
{
    static const int key_number_to_tilde_code[] = {
        -1, /* no F0 */
        11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24, 25, 26, 28, 29, 31, 32, 33, 34,
    };
    kx_assert(key_number > 0);
    kx_assert(key_number < int(std::size(key_number_to_tilde_code)));
    const int funky = term->funky_type;

    if (funky == FUNKY_SCO) {
        static const char sco_codes[] = "MNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz@[\\]^_`{";
        int index = (key_number <= 12 ? key_number - 1 : 0) + (shift ? 12 : 0) + (ctrl ? 24 : 0);
        return put(buf, "\x1b[%c", sco_codes[index]);
    }

    /* Outside the modes that have modifiers of their own, Shift+F1-F10 are F11-F20. */
    if (shift && key_number <= 10 && funky != FUNKY_XTERM_216) {
        key_number += 10;
        shift = false;
    }
    const int code = key_number_to_tilde_code[key_number];
    const char letter = char(code + 'P' - 11 - (code > 15) - (code > 21)); /* F1-F12: P-[ */
    const int m = modifier_parameter(shift, ctrl, alt);
    const bool modified = funky == FUNKY_XTERM_216 && m > 1;

    if (term->vt52_active && key_number <= 12)
        return put(buf, "\x1b%c", letter);
    if (funky == FUNKY_VT100P && key_number <= 12)
        return put(buf, "\x1bO%c", letter);
    if (funky == FUNKY_LINUX && key_number <= 5)
        return put(buf, "\x1b[[%c", 'A' + key_number - 1);
    if ((funky == FUNKY_XTERM || funky == FUNKY_XTERM_216) && key_number <= 4) {
        if (!modified)
            return put(buf, "\x1bO%c", letter);
        *consumed_alt = true;
        return put(buf, "\x1b[1;%d%c", m, letter);
    }
    if (!modified)
        return put(buf, "\x1b[%d~", code);
    *consumed_alt = true;
    return put(buf, "\x1b[%d;%d~", code, m);
}

int format_small_keypad_key(char *buf, Terminal *term, small_keypad_key key, bool shift,
                            bool ctrl, bool alt, bool *consumed_alt)
{
    kx_assert(key >= SKK_HOME && key <= SKK_PGDN); /* a bad small-keypad key */
    int code = key;
    const int funky = term->funky_type;
    if (funky == FUNKY_VT400) {
        static const int vt400_order[] = {0, 2, 1, 4, 5, 3, 6};
        code = vt400_order[code];
    }

    if (term->vt52_active)
        return put(buf, "\x1b%c", " HLMEIG"[code]);
    if (funky == FUNKY_SCO) {
        if (key == SKK_DELETE)
            return put(buf, "\x7f");
        return put(buf, "\x1b[%c", "HL.FIG"[code - 1]);
    }
    if (term->rxvt_homeend && code == SKK_HOME)
        return put(buf, "\x1b[H");
    if (term->rxvt_homeend && code == SKK_END)
        return put(buf, "\x1bOw");
    const int m = modifier_parameter(shift, ctrl, alt);
    if (funky == FUNKY_XTERM_216 && (code == SKK_HOME || code == SKK_END)) {
        /* Home and End as the xterm-256color terminal description has them: cursor-key
         * forms that follow application cursor mode */
        const char letter = code == SKK_HOME ? 'H' : 'F';
        if (m > 1) {
            *consumed_alt = true;
            return put(buf, "\x1b[1;%d%c", m, letter);
        }
        return put(buf, application_cursor(term) ? "\x1bO%c" : "\x1b[%c", letter);
    }
    if (funky == FUNKY_XTERM_216 && m > 1) {
        *consumed_alt = true;
        return put(buf, "\x1b[%d;%d~", code, m);
    }
    return put(buf, "\x1b[%d~", code);
}

int format_numeric_keypad_key(char *buf, Terminal *term, char key, bool shift, bool ctrl)
{
    const int funky = term->funky_type;
    const bool app = term->keypad_app && !term->no_applic_k;

    if (term->nethack_keypad && key >= '1' && key <= '9') {
        static const char nh_base[] = "bjnh.lyku";
        char c = nh_base[key - '1'];
        if (c != '.') {
            if (ctrl)
                c &= 0x1F;
            else if (shift)
                c = char(c - 'a' + 'A');
        }
        buf[0] = c;
        return 1;
    }

    char xkey = 0;
    if (funky == FUNKY_VT400 || ((funky == FUNKY_TILDE || funky == FUNKY_LINUX) && app)) {
        switch (key) {
        case 'G': xkey = 'P'; break;
        case '/': xkey = 'Q'; break;
        case '*': xkey = 'R'; break;
        case '-': xkey = 'S'; break;
        }
    }
    if (app && !xkey) {
        if (key >= '0' && key <= '9')
            xkey = char('p' + key - '0');
        else if (key == '.')
            xkey = 'n';
        else if (key == '\r')
            xkey = 'M';
        else if (key == '+')
            xkey = funky == FUNKY_XTERM ? (shift ? 'l' : 'k') : (shift ? 'm' : 'l');
        else if (funky == FUNKY_XTERM && key == '/')
            xkey = 'o';
        else if (funky == FUNKY_XTERM && key == '*')
            xkey = 'j';
        else if (funky == FUNKY_XTERM && key == '-')
            xkey = 'm';
    }
    if (!xkey)
        return 0;
    if (!term->vt52_active)
        return put(buf, "\x1bO%c", xkey);
    if (xkey >= 'P' && xkey <= 'S')
        return put(buf, "\x1b%c", xkey);
    return put(buf, "\x1b?%c", xkey);
}
