/*
 * One screen cell of the terminal emulator: its character (a code point or a tagged byte), its
 * attribute word and its truecolour pair, with the tag, attribute and line-attribute constants
 * that the screen model (terminal/term_line.h), the compressor and the paint pass share.
 */
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

/* A 24-bit colour that may be absent. An absent colour is always all zero (optionalrgb_none). */
struct optionalrgb {
    uint8_t enabled; /* 0 or 1 */
    uint8_t r, g, b;
};
constexpr optionalrgb optionalrgb_none = {0, 0, 0, 0};

struct truecolour {
    optionalrgb fg, bg;
};
constexpr truecolour truecolour_none = {optionalrgb_none, optionalrgb_none};

/* Every byte of these records is a field, so equal records are equal bytes; one compare
 * serves the paint and the bidi cache, which ask for every cell. */
inline bool optionalrgb_equal(optionalrgb a, optionalrgb b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}
inline bool truecolour_equal(truecolour a, truecolour b)
{
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

struct term_cell {
    uint64_t chr;  /* values fit in 32 bits */
    uint64_t attr; /* the attribute word below */
    truecolour tc;
    /* Offset, within the same line's cell array, of this cell's next combining character;
     * 0 ends the chain. Only chr means anything in a combining cell. */
    int32_t combining_next;
};
static_assert(sizeof(optionalrgb) == 4 && sizeof(truecolour) == 8);
static_assert(offsetof(term_cell, chr) == 0 && offsetof(term_cell, attr) == 8);
static_assert(offsetof(term_cell, tc) == 16 && offsetof(term_cell, combining_next) == 24);
static_assert(sizeof(term_cell) == 32);

/* Sixteen bytes of a cell, for loops that compare or copy whole cells with no branch a field:
 * a cell is two of them, and its attribute word with its colours is the one at offset 8. */
using cell_bytes16 = uint64_t __attribute__((vector_size(16)));
static_assert(sizeof(term_cell) == 2 * sizeof(cell_bytes16));
inline cell_bytes16 cell_bytes16_at(const term_cell &cell, size_t offset)
{
    cell_bytes16 bytes;
    memcpy(&bytes, reinterpret_cast<const unsigned char *>(&cell) + offset, sizeof bytes);
    return bytes;
}

/* Tagged characters: a byte shown through one of the terminal's byte tables. */
constexpr uint32_t CHARSET_MASK = 0xFFFFFF00;
constexpr uint32_t CHARSET_ASCII = 0xD800;        /* through the line character set */
constexpr uint32_t CHARSET_LINE_DRAWING = 0xD900; /* through the DEC line-drawing table */
constexpr uint32_t CHARSET_SCO = 0xDA00;          /* through the SCO alternate set */
constexpr uint32_t CHARSET_UK = 0xDB00;           /* transient: the translator rewrites it */
constexpr uint32_t CHARSET_FONT_FIRST = 0xDC00;   /* 0xDC00-0xDDFF: bytes straight to the font */
constexpr uint32_t CHARSET_FONT_LAST = 0xDDFF;
constexpr uint32_t UCSWIDE = 0xDFFF;              /* right half of a double-width character */
constexpr uint32_t UCSTRUST_SIGIL = 0xDFFE;       /* painted copy of a trusted line only */
constexpr uint32_t UCS_REPLACEMENT = 0xFFFD;

/* A byte tag (any of the four byte tables), which always takes one column. */
inline bool is_tagged_byte(uint64_t chr) { return chr >= 0xD800 && chr <= 0xDBFF; }
/* The tag of a tagged character; 0 for a plain code point. */
inline uint32_t charset_tag(uint64_t chr)
{
    return chr >= CHARSET_ASCII && chr <= CHARSET_FONT_LAST ? uint32_t(chr) & CHARSET_MASK : 0;
}
/* Space, or a tagged space byte of one of the four byte tables. */
inline bool is_space_chr(uint64_t chr)
{
    return chr == 0x20 || (is_tagged_byte(chr) && (chr & 0xFF) == 0x20);
}

/* The attribute word. Bits 0-25 are stored in lines; 28-31 are only set while painting. */
constexpr uint32_t ATTR_FG_SHIFT = 0;
constexpr uint32_t ATTR_FG_MASK = 0x1FF;
constexpr uint32_t ATTR_BG_SHIFT = 9;
constexpr uint32_t ATTR_BG_MASK = 0x3FE00;
constexpr uint32_t ATTR_COLOURS = ATTR_FG_MASK | ATTR_BG_MASK;
constexpr uint32_t ATTR_BOLD = 0x40000;
constexpr uint32_t ATTR_UNDERLINE = 0x80000;
constexpr uint32_t ATTR_REVERSE = 0x100000;
constexpr uint32_t ATTR_BLINK = 0x200000;
constexpr uint32_t ATTR_WIDE = 0x400000;
constexpr uint32_t ATTR_NARROW = 0x800000;
constexpr uint32_t ATTR_DIM = 0x1000000;
constexpr uint32_t ATTR_STRIKETHROUGH = 0x2000000;
constexpr uint32_t ATTR_PAINT_CURSOR_PAST_END = 0x10000000;
constexpr uint32_t ATTR_PAINT_PASSIVE_CURSOR = 0x20000000;
constexpr uint32_t ATTR_PAINT_ACTIVE_CURSOR = 0x40000000;
constexpr uint32_t ATTR_PAINT_COMBINING = 0x80000000;
constexpr uint32_t ATTR_SHOWN_RUN_START = 0x80000000; /* the same bit, in the display copy */
constexpr uint32_t ATTR_FORCE_REDRAW = 0x3FFFF;       /* ORed into a display-copy cell */

constexpr uint32_t COLOUR_DEFAULT_FG = 256;
constexpr uint32_t COLOUR_DEFAULT_BG = 258;
constexpr uint32_t ATTR_DEFAULT_COLOURS =
    (COLOUR_DEFAULT_FG << ATTR_FG_SHIFT) | (COLOUR_DEFAULT_BG << ATTR_BG_SHIFT);
static_assert(ATTR_DEFAULT_COLOURS == 0x20500);

/* The blank cell: an ASCII-tagged space in the default colours. */
constexpr term_cell blank_cell = {CHARSET_ASCII | ' ', ATTR_DEFAULT_COLOURS, truecolour_none, 0};

/* Line attributes: the size mode in bits 0-1, then the wrap flags. */
constexpr uint16_t LINE_NORMAL = 0;
constexpr uint16_t LINE_DOUBLE_WIDTH = 1;
constexpr uint16_t LINE_DOUBLE_TOP = 2;
constexpr uint16_t LINE_DOUBLE_BOTTOM = 3;
constexpr uint16_t LINE_SIZE_MASK = 3;
constexpr uint16_t LINE_WRAPPED = 0x10;        /* the line continues on the next one */
constexpr uint16_t LINE_WRAPPED_PADDED = 0x20; /* with LINE_WRAPPED: the last cell is padding */
