/*
 * Unicode 16.0 bidirectional character data: types, paired brackets and mirrored glyphs.
 * The tables are generated into bidi/bidi_tables.h by tools/unicode/gen_bidi_tables.py;
 * bidi/bidi_data.cpp searches them for the algorithm units.
 */
#pragma once

#include <cstdint>

#include "bidi/bidi.h"

/* A closed range of code points sharing one type; code points in no range are ON. */
struct bidi_type_range {
    uint32_t first, last;
    bidi_type type;
};

enum class bracket_kind : uint8_t { open = 1, close = 2 };

struct bidi_bracket {
    uint32_t cp;
    uint32_t paired;      // the other bracket of the pair
    uint32_t equivalent;  // its canonical equivalent when that is a bracket too, else 0
    bracket_kind kind;
};

struct bidi_mirror {
    uint32_t cp, mirrored;
};

/* The bracket entry of cp, or null when cp is no paired bracket. */
const bidi_bracket *bidi_find_bracket(uint32_t cp);

/* The mirrored glyph of cp, or cp itself when it has none. */
uint32_t bidi_mirrored(uint32_t cp);
