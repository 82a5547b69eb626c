/*
 * The byte sequences of special keys: cursor keys, function keys, the editing keypad and the
 * numeric keypad, in every configured keyboard mode. Each formatter writes into a caller's
 * buffer and reads the terminal's modes (term_modes, parser.h); the bridge sends the result as typed input.
 */
#pragma once

struct Terminal;

/* Room every formatter needs. */
constexpr int KEY_SEQUENCE_MAX = 16;

/* Function-key modes (LinuxFunctionKeys). */
enum {
    FUNKY_TILDE = 0,
    FUNKY_LINUX = 1,
    FUNKY_XTERM = 2,
    FUNKY_VT400 = 3,
    FUNKY_VT100P = 4,
    FUNKY_SCO = 5,
    FUNKY_XTERM_216 = 6, /* xterm with modifier parameters */
};

/* Shifted-arrow modes (ShiftedArrowKeys). */
enum {
    SHARROW_APPLICATION = 0, /* Ctrl toggles application mode */
    SHARROW_BITMAP = 1,      /* the xterm modifier parameter */
};

/* Editing-keypad keys, by their tilde codes. */
enum small_keypad_key {
    SKK_HOME = 1,
    SKK_INSERT = 2,
    SKK_DELETE = 3,
    SKK_END = 4,
    SKK_PGUP = 5,
    SKK_PGDN = 6,
};

/*
 * Each returns the number of bytes written to buf, 0 when the key has no sequence in this mode,
 * and sets *consumed_alt when Alt went into the sequence (so no ESC prefix is wanted).
 */
/* key: 'A' up, 'B' down, 'C' right, 'D' left. */
int format_arrow_key(char *buf, Terminal *term, char key, bool shift, bool ctrl, bool alt,
                     bool *consumed_alt);
/* key_number: 1-20 for F1-F20. */
int format_function_key(char *buf, Terminal *term, int key_number, bool shift, bool ctrl,
                        bool alt, bool *consumed_alt);
int format_small_keypad_key(char *buf, Terminal *term, small_keypad_key key, bool shift,
                            bool ctrl, bool alt, bool *consumed_alt);
/* key: '0'-'9', '.', '/', '*', '+', '-', 'G' (Num Lock) or '\r' (Enter); any other key and a
 * key without a sequence give 0, and the caller sends the plain character. */
int format_numeric_keypad_key(char *buf, Terminal *term, char key, bool shift, bool ctrl);
