/*
 * Caret notation for control characters in configured strings (the answerback): ^a to ^z,
 * ^@ ^[ ^\ ^] ^^ ^_ ^? and ^ before a byte from 0x80, ^~ for a caret, ^<n> for any byte.
 */
#pragma once

/* The byte s starts with, *next being just past it; 0 with *next null when s does not start
 * with a valid sequence. */
unsigned char ctrlparse(const char *s, const char **next);
