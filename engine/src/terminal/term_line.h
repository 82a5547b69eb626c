/*
 * One terminal line: its cells, then an overflow area that holds the combining characters of
 * those cells as chains, with a free list for reuse. These operations need no terminal; the
 * screen model (terminal/screen_lines.h) and the scrollback compressor build on them.
 */
#pragma once

#include "terminal/term_cell.h"

#include <cstdint>

struct term_line {
    uint16_t line_attrs; /* LINE_* of term_cell.h */
    int32_t cols;        /* cells 0..cols-1 are the columns */
    int32_t size;        /* cells allocated: cols, then the overflow area */
    bool temporary;      /* decompressed from the scrollback: the fetcher frees it */
    int32_t combining_free; /* first free overflow cell, 0 if none; chained by combining_next */
    /* Overflow cells from here to size are free too, after that list and in order, with no
     * links set: an emptied area is freed whole by moving this back to cols. */
    int32_t combining_fresh;
    term_cell *chars;
    bool trusted; /* written while output was marked trusted */
    /* A character char_may_need_bidi admits was written since the line was made or cleared;
     * a line without one skips the bidirectional pass. */
    bool may_need_bidi;
};

/* Cells a trusted line gives up to the trust sigil. */
constexpr int TRUST_SIGIL_WIDTH = 3;

/* A cell holds at most this many combining characters; one more collapses it to U+FFFD. */
constexpr int MAX_COMBINING = 32;

/* Whether a character can make the algorithm or shaping change a line: the strong
 * right-to-left and Arabic-number characters, the explicit direction marks and the Arabic
 * letters all lie in the ranges this admits. A line with none is shown as it is stored.
 * Inline: the writers ask it for every character above ASCII. */
inline bool bidi_may_change(uint32_t cp)
{
    // Tested from the bottom up, so the common scripts between the ranges leave early.
    if (cp < 0x0590)
        return false;
    if (cp <= 0x08FF) /* Hebrew to Arabic Extended */
        return true;
    if (cp < 0x200F)
        return false;
    if (cp <= 0x2069) /* RLM, embeddings, overrides, isolates */
        return cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) || cp >= 0x2066;
    if (cp < 0xFB1D) /* symbols, CJK, ... */
        return false;
    if (cp <= 0xFEFF) /* Hebrew and Arabic forms A and B */
        return cp <= 0xFDFF || cp >= 0xFE70;
    return (cp >= 0x10800 && cp <= 0x10FFF)     /* historic right-to-left */
           || (cp >= 0x1E800 && cp <= 0x1EFFF); /* Adlam, Arabic symbols, ... */
}

/* Whether a stored character may be shown as one bidi_may_change admits: such a code point, or
 * a byte of the upper half of a table (every code page keeps its lower half out of them). */
inline bool char_may_need_bidi(uint64_t chr)
{
    if (chr < 0x0590)
        return false;
    if (is_tagged_byte(chr))
        return (chr & 0xFF) >= 0x80;
    return bidi_may_change(uint32_t(chr));
}

/* Sets line->may_need_bidi from its cells, for a line filled without the writers. */
void find_bidi_chars(term_line *line);

/* A line of cols copies of fill (which must have no combining characters). */
term_line *newline(int cols, const term_cell &fill);
void freeline(term_line *line);

/* Changes the column count keeping every kept cell's combining characters; dropped cells'
 * chains are freed first, new cells are blank_cell. */
void resizeline(term_line *line, int cols);

/* Appends a combining character to cell col (0..cols-1). */
void add_cc(term_line *line, int col, uint64_t chr);
/* Where cell col's chain ends: its last cell (col itself when it has none) and its links. A
 * writer that keeps it appends without walking the chain; it holds while nothing else changes
 * the cell's chain. */
struct cc_tail {
    int col, last, length;
};
/* Before add_cc_at links a new cell: false when the cell takes no more (it is U+FFFD, or an
 * overlong chain just collapsed to it), else true with a free overflow cell ready. */
bool make_room_for_cc(term_line *line, cc_tail &tail);
/* Whether the overflow area has no free cell, on the list or fresh. */
inline bool overflow_full(const term_line *line)
{
    return !line->combining_free && line->combining_fresh == line->size;
}
/* add_cc at a known tail, which it moves on. Inline: the run path calls it for every mark. */
inline void add_cc_at(term_line *line, cc_tail &tail, uint64_t chr)
{
    if ((overflow_full(line) || tail.length >= MAX_COMBINING ||
         line->chars[tail.col].chr == UCS_REPLACEMENT) &&
        !make_room_for_cc(line, tail))
        return;
    int newcc = line->combining_free;
    if (newcc) {
        const int32_t next = line->chars[newcc].combining_next;
        line->combining_free = next ? newcc + next : 0;
    } else {
        newcc = line->combining_fresh++;
    }
    line->chars[newcc] = term_cell{chr, 0, truecolour_none, 0};
    line->chars[tail.last].combining_next = newcc - tail.last;
    tail.last = newcc;
    tail.length++;
}
/* Returns cell col's chain to the free list. */
void clear_cc(term_line *line, int col);
/* Cells from..to-1 become copies of fill, which has no combining characters; their chains
 * are freed first. */
void fill_cells(term_line *line, int from, int to, const term_cell &fill);
/* Whether a holds exactly b's fields and neither has combining characters. */
bool same_plain_cell(const term_cell &a, const term_cell &b);
/*
 * Where the line's blank tail starts: from that column on, every cell is a copy of the last one
 * and has no combining characters (cols when the last cell has some, 0 for no columns). A short
 * line on a wide screen is mostly tail, which the scrollback codec and the row blanking skip.
 */
int blank_tail(const term_line *line);
/* fill_cells over the whole line, for a line whose cells from blank_from on are already
 * copies of fill (same_plain_cell): those are not written again. */
void fill_line(term_line *line, int blank_from, const term_cell &fill);
/* Cell col becomes a copy of src, combining characters included. src may be any cell of any
 * line, this one and cell col itself included. */
void copy_termchar(term_line *line, int col, const term_cell *src);
/* Cell to becomes cell from of the same line, taking over its chain; from is left without one. */
void move_termchar(term_line *line, int to, int from);

/* The next combining cell after c (a base or combining cell), or null at the end. */
inline const term_cell *next_cc(const term_cell *c)
{
    return c->combining_next ? c + c->combining_next : nullptr;
}
/* Same character, attributes (bits in attr_mask), colours and combining characters. */
bool term_cells_equal(const term_cell *a, const term_cell *b, uint64_t attr_mask = ~uint64_t(0));
