/*
 * Pasting text into the session: line ends made CR, control characters filtered, bracketed-
 * paste markers when the remote side asked for them, and a large paste sent one line per
 * queued callback (runtime/callback.h) so the application paces it. Sends through keyinput.h.
 */
#pragma once

#include <cstdint>

struct Terminal;

/* A paste being sent, one line per callback. */
struct term_paste {
    uint32_t *paste_text;
    int paste_length, paste_sent;
    bool paste_end_owed; /* the start marker went out; the end marker is still owed */
};

/* Pastes at most this many characters (after filtering) are sent at once. */
constexpr int PASTE_AT_ONCE_LIMIT = 256;

/* Starts a paste of len code points, replacing any paste in progress. */
void term_do_paste(Terminal *term, const uint32_t *chars, int len);
/* Sends the next line of the paste (ctx is the terminal). */
void term_paste_callback(void *ctx);
/* Abandons the paste, closing its bracket if one is open. */
void term_nopaste(Terminal *term);
/* True while pasted text waits to be sent. */
bool term_paste_pending(const Terminal *term);
/* Sends the owed bracketed-paste end marker, if any. */
void term_bracketed_paste_end(Terminal *term);
/* Frees the paste buffer without sending anything (the terminal is going away). */
void term_paste_free(Terminal *term);
