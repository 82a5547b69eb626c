/*
 * Copying screen and scrollback text to clipboards: a region as characters with an attribute
 * word and a truecolour pair each, written to the terminal's local store or through the
 * window's clip_write slot (term_window.h); copying everything; pasting a clipboard back.
 */
#pragma once

#include "terminal/term_cell.h"
#include "terminal/term_pos.h"

#include <cstddef>

struct Terminal;

/* The local clipboard: the last text copied to it, one attribute word and one truecolour pair
 * per character. */
struct term_local_clipboard {
    uint32_t *kept_selection_text;
    int *kept_selection_attrs;
    truecolour *kept_selection_colours;
    int kept_selection_length;
};

/* Clipboard identifiers: none, the terminal's local store; the bridge gives the others their
 * meaning. */
constexpr int CLIP_NULL = 0;
constexpr int CLIP_LOCAL = 1;

/* Copy-all gives up beyond this much text (as UTF-8), so a huge scrollback cannot exhaust
 * memory; the same cap as the local selection handed to the application. */
constexpr size_t COPY_ALL_LIMIT = 4194304;

/* Copies [top, bottom), or the rectangle with those corners, to each listed clipboard;
 * deselect asks the window to drop its own selection. */
void clipme(Terminal *term, term_pos top, term_pos bottom, bool rect, bool deselect,
            const int *clipboards, int n);
/* Copies from the oldest scrollback line to the end of the last non-blank screen line; false,
 * with nothing written, when that is more than COPY_ALL_LIMIT. */
bool term_copyall(Terminal *term, const int *clipboards, int n);
/* Writes the local store to each listed window clipboard (never the local store itself). */
void term_request_copy(Terminal *term, const int *clipboards, int n);
/* Pastes from a clipboard: the local store from a queued callback, a window clipboard through
 * the window. */
void term_request_paste(Terminal *term, int clipboard);
/* Frees the local store (the terminal is going away). */
void term_free_local_clipboard(Terminal *term);
