/*
 * Word classes of characters for word-by-word selection: the configured table for ASCII, fixed
 * ranges of Unicode beyond it (spaces, punctuation, ideographs). Selection spreading
 * (selection.h) groups neighbouring cells of one class.
 */
#pragma once

#include <cstdint>

struct Terminal;

/* Class of a cell's character (a code point or a tagged byte). */
int wordtype(const Terminal *term, uint64_t chr);
