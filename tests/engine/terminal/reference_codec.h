/*
 * The scrollback codec's encoding as it was first written: each literal built apart and compared
 * byte by byte before it joins a strbuf. Stored lines must keep this exact form, so the tests
 * hold the current encoder to it byte for byte.
 */
#pragma once

#include "base/marshal.h"
#include "base/memory.h"
#include "base/strbuf.h"
#include "terminal/term_line.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace reference_codec {

constexpr uint32_t LINE_TRUSTED_FLAG = 0x10000;
constexpr int MAX_BLOCK = 128;
constexpr int MIN_RUN = 2, MAX_RUN = 129;

inline void putVarint(strbuf *b, uint32_t value)
{
    while (value >= 0x80) {
        put_byte(b, 0x80 | (value & 0x7F));
        value >>= 7;
    }
    put_byte(b, value);
}

/* One cell's literal, built apart so that it can be compared before it is kept. */
struct literal {
    static constexpr size_t MAX_LEN = 1 + 5 * MAX_COMBINING; /* the combining form's longest */
    size_t len = 0;
    unsigned char bytes[MAX_LEN];

    void byte(unsigned v) { bytes[len++] = uint8_t(v); }
    void u16(uint32_t v)
    {
        byte(v >> 8);
        byte(v);
    }
    void u32(uint32_t v)
    {
        u16(v >> 16);
        u16(v & 0xFFFF);
    }
    bool operator==(const literal &o) const
    {
        if (len != o.len)
            return false;
        for (size_t i = 0; i < len; i++)
            if (bytes[i] != o.bytes[i])
                return false;
        return true;
    }
};

/*
 * A character, in one to five bytes. state is the previous character with its low byte
 * cleared, so a character in the lower half of the same 256-character block takes one byte.
 */
inline void putChr(literal *out, uint32_t chr, uint32_t *state)
{
    if ((chr & ~uint32_t(0x7F)) == *state) {
        out->byte(chr & 0x7F);
    } else if (chr < 0x4000) {
        out->byte(0x80 | (chr >> 8));
        out->byte(chr & 0xFF);
    } else if (chr < 0x200000) {
        out->byte(0xC0 | (chr >> 16));
        out->u16(chr & 0xFFFF);
    } else if (chr < 0x10000000) {
        out->byte(0xE0 | (chr >> 24));
        out->byte((chr >> 16) & 0xFF);
        out->u16(chr & 0xFFFF);
    } else {
        out->byte(0xF0);
        out->u32(chr);
    }
    *state = chr & ~uint32_t(0xFF);
}

/*
 * The attribute word with the colour bits that only extended colours use moved to the top, so
 * that ordinary attributes (16 colours and the common flags) fit in 15 bits.
 */
inline uint32_t permuteAttr(uint32_t a)
{
    return (a & 0xF) | ((a & 0x1F00) >> 4) | ((a & 0x7FFE0000) >> 8) | ((a & 0xF0) << 19) |
           ((a & 0x1E000) << 14);
}

/* The four literal writers and their readers. State is only used by the character stream. */
using literal_writer = void (*)(literal *out, const term_cell *c, uint32_t *state);

inline void makeliteralChr(literal *out, const term_cell *c, uint32_t *state)
{
    putChr(out, uint32_t(c->chr), state);
}

inline void makeliteralAttr(literal *out, const term_cell *c, uint32_t *)
{
    const uint32_t p = permuteAttr(uint32_t(c->attr));
    if (p < 0x8000)
        out->u16(p);
    else
        out->u32(p | 0x80000000);
}

inline void makeliteralTruecolour(literal *out, const term_cell *c, uint32_t *)
{
    const optionalrgb fg = c->tc.fg, bg = c->tc.bg;
    out->byte((fg.enabled ? 1 : 0) | (bg.enabled ? 2 : 0));
    for (const optionalrgb &rgb : {fg, bg}) {
        if (rgb.enabled) {
            out->byte(rgb.r);
            out->byte(rgb.g);
            out->byte(rgb.b);
        }
    }
}

/* The cell's combining characters, each coded from a zero state, then a zero character. */
inline void makeliteralCc(literal *out, const term_cell *c, uint32_t *)
{
    for (c = next_cc(c); c; c = next_cc(c)) {
        kx_assert(c->chr != 0);
        uint32_t zstate = 0;
        putChr(out, uint32_t(c->chr), &zstate);
    }
    uint32_t zstate = 0;
    putChr(out, 0, &zstate);
}

/* Opens a literal block: a placeholder header byte, filled in when the block closes. */
inline size_t openBlock(strbuf *b)
{
    const size_t hdrpos = b->len;
    put_byte(b, 0);
    return hdrpos;
}

inline void closeBlock(strbuf *b, size_t hdrpos, int hdrsize)
{
    kx_assert(hdrsize >= 1 && hdrsize <= MAX_BLOCK);
    b->bytes[hdrpos] = uint8_t(hdrsize - 1);
}

/*
 * One stream of ldata's cells. Identical literals become a run from two on, except one-byte
 * literals, which only pay for a run from three on.
 */
inline void makerle(strbuf *b, const term_line *ldata, literal_writer makeliteral)
{
    const term_cell *c = ldata->chars;
    size_t hdrpos = openBlock(b);
    int hdrsize = 0; /* literals in the open block */
    literal buffers[2];
    literal *prev = &buffers[0], *cur = &buffers[1]; /* the block's last literal; this cell's */
    bool prev2 = false; /* prev is a single byte that the literal before it repeated */
    uint32_t state = 0;

    for (int n = 0; n < ldata->cols;) {
        cur->len = 0;
        makeliteral(cur, &c[n++], &state);
        const bool repeat = hdrsize > 0 && *cur == *prev;

        if (!repeat || (cur->len == 1 && !prev2)) {
            put_data(b, cur->bytes, cur->len);
            prev2 = repeat;
            std::swap(prev, cur);
            if (++hdrsize == MAX_BLOCK) {
                closeBlock(b, hdrpos, hdrsize);
                hdrpos = openBlock(b);
                hdrsize = 0;
                prev2 = false;
            }
            continue;
        }

        // A run: the copies already in the block leave it, and the run's literal follows the
        // block (or takes the place of the block when nothing else was in it).
        int runlen = prev2 ? 3 : 2;
        const int before = hdrsize - (runlen - 1);
        strbuf_shrink_by(b, size_t(runlen - 1) * cur->len);
        if (before > 0)
            closeBlock(b, hdrpos, before);
        else
            strbuf_shrink_to(b, hdrpos);
        const size_t runpos = b->len;
        put_byte(b, 0);
        put_data(b, cur->bytes, cur->len);

        while (n < ldata->cols && runlen < MAX_RUN) {
            const uint32_t oldstate = state;
            literal next;
            makeliteral(&next, &c[n], &state);
            if (!(next == *cur)) {
                state = oldstate; // the cell is coded again, for the next block
                break;
            }
            runlen++;
            n++;
        }
        kx_assert(runlen >= MIN_RUN && runlen <= MAX_RUN);
        b->bytes[runpos] = uint8_t(0x80 | (runlen - MIN_RUN));

        hdrpos = openBlock(b);
        hdrsize = 0;
        prev2 = false;
    }

    if (hdrsize > 0)
        closeBlock(b, hdrpos, hdrsize);
    else
        strbuf_shrink_to(b, hdrpos);
}

/* The whole encoded line, as compressline_no_free stores it after its header. */
inline std::vector<unsigned char> encode(const term_line *line)
{
    strbuf *b = strbuf_new();
    putVarint(b, uint32_t(line->cols));
    putVarint(b, line->line_attrs | (line->trusted ? LINE_TRUSTED_FLAG : 0));
    for (literal_writer writer : {makeliteralChr, makeliteralAttr, makeliteralTruecolour, makeliteralCc})
        makerle(b, line, writer);
    std::vector<unsigned char> bytes(b->bytes, b->bytes + b->len);
    strbuf_free(b);
    return bytes;
}

} // namespace reference_codec
