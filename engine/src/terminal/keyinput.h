/*
 * Typed input on its way to the child: text in a code page converted to the line character
 * set, and the one sending path that keys, pastes and mouse reports share (local echo, the owed
 * bracketed-paste end marker, then the reply channel of parser.h).
 */
#pragma once

#include <cstdint>

struct Terminal;
struct strbuf;

/* Text typed in a code page: sent as it is when the code page is negative or the line's own,
 * else converted to the line character set. */
void term_keyinput(Terminal *term, int codepage, const void *bytes, int len);
/* Typed code points, in the line character set. */
void term_keyinputw(Terminal *term, const uint32_t *chars, int n);
/* Code points sent in the line character set, as keyboard input (interpret) or not. */
void term_send_chars(Terminal *term, const uint32_t *chars, int n, bool interpret);
/* New buffer: bytes of a code page (CP_LOCALE for the C library's) in the line character set. */
strbuf *term_input_data_from_charset(Terminal *term, int codepage, const void *bytes, int len);
/* Appends code points in the line character set: UTF-8 while UTF-8 is in force (surrogates
 * become '.'), else the line code page, dropping what it cannot hold. */
void term_encode_for_line(Terminal *term, strbuf *out, const uint32_t *chars, int n);

/* Sends bytes as typed input. Keyboard input (interpret) first closes a bracketed paste. */
void term_keyinput_internal(Terminal *term, const void *bytes, int len, bool interpret);
/* The effects of a key press alone: bell overload reset, and the view back at the bottom
 * under ScrollOnKey. */
void term_seen_key_event(Terminal *term);
