/*
 * The scrollback line codec. Each stream is a run-length sequence of per-cell literals: a
 * header byte 0x00-0x7F introduces that many plus one literals, 0x80-0xFF one literal that
 * stands for 2 to 129 cells. Each literal is built on its own and compared before it joins the
 * strbuf; decoding reads a BinarySource and treats the bytes as the trusted internal data they
 * are, asserting on anything malformed.
 */
#include "terminal/compressed_line.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "base/marshal.h"
#include "base/memory.h"
#include "base/strbuf.h"
#include "terminal/term_line.h"

namespace {

constexpr uint32_t LINE_TRUSTED_FLAG = 0x10000; /* beside line_attrs in the second varint */
constexpr int MAX_BLOCK = 128;                  /* literals after one literal header */
constexpr int MIN_RUN = 2, MAX_RUN = 129;       /* cells stood for by one run header */

void put_varint(strbuf *b, uint32_t value)
{
    while (value >= 0x80) {
        put_byte(b, 0x80 | (value & 0x7F));
        value >>= 7;
    }
    put_byte(b, value);
}

uint32_t get_varint(BinarySource *src)
{
    uint32_t value = 0;
    for (int shift = 0;; shift += 7) {
        kx_assert(shift < 32);
        const unsigned char byte = get_byte(src);
        value |= uint32_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return value;
    }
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
void put_chr(literal *out, uint32_t chr, uint32_t *state)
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

uint32_t get_chr(BinarySource *src, uint32_t *state)
{
    const unsigned char byte = get_byte(src);
    uint32_t chr;
    if (byte < 0x80) {
        chr = *state | byte;
    } else if (byte < 0xC0) {
        chr = uint32_t(byte & 0x3F) << 8 | get_byte(src);
    } else if (byte < 0xE0) {
        chr = uint32_t(byte & 0x1F) << 16 | get_uint16(src);
    } else if (byte < 0xF0) {
        chr = uint32_t(byte & 0x0F) << 24;
        chr |= uint32_t(get_byte(src)) << 16;
        chr |= get_uint16(src);
    } else {
        kx_assert(byte == 0xF0);
        chr = get_uint32(src);
    }
    *state = chr & ~uint32_t(0xFF);
    return chr;
}

/*
 * The attribute word with the colour bits that only extended colours use moved to the top, so
 * that ordinary attributes (16 colours and the common flags) fit in 15 bits.
 */
uint32_t permute_attr(uint32_t a)
{
    return (a & 0xF) | ((a & 0x1F00) >> 4) | ((a & 0x7FFE0000) >> 8) | ((a & 0xF0) << 19) |
           ((a & 0x1E000) << 14);
}

uint32_t unpermute_attr(uint32_t p)
{
    return (p & 0xF) | ((p & 0x1F0) << 4) | ((p & 0x7FFE00) << 8) | ((p >> 19) & 0xF0) |
           ((p >> 14) & 0x1E000);
}

/* The four literal writers and their readers. State is only used by the character stream. */
using literal_writer = void (*)(literal *out, const term_cell *c, uint32_t *state);
using literal_reader = void (*)(BinarySource *src, term_line *line, int col, uint32_t *state);

void makeliteral_chr(literal *out, const term_cell *c, uint32_t *state)
{
    put_chr(out, uint32_t(c->chr), state);
}

void readliteral_chr(BinarySource *src, term_line *line, int col, uint32_t *state)
{
    line->chars[col].chr = get_chr(src, state);
}

void makeliteral_attr(literal *out, const term_cell *c, uint32_t *)
{
    const uint32_t p = permute_attr(uint32_t(c->attr));
    if (p < 0x8000)
        out->u16(p);
    else
        out->u32(p | 0x80000000);
}

void readliteral_attr(BinarySource *src, term_line *line, int col, uint32_t *)
{
    uint32_t p = get_uint16(src);
    if (p & 0x8000)
        p = (p & 0x7FFF) << 16 | get_uint16(src);
    line->chars[col].attr = unpermute_attr(p);
}

void makeliteral_truecolour(literal *out, const term_cell *c, uint32_t *)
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

optionalrgb get_rgb(BinarySource *src, bool present)
{
    if (!present)
        return optionalrgb_none;
    optionalrgb rgb;
    rgb.enabled = 1;
    rgb.r = get_byte(src);
    rgb.g = get_byte(src);
    rgb.b = get_byte(src);
    return rgb;
}

void readliteral_truecolour(BinarySource *src, term_line *line, int col, uint32_t *)
{
    const unsigned char flags = get_byte(src);
    truecolour &tc = line->chars[col].tc;
    tc.fg = get_rgb(src, flags & 1);
    tc.bg = get_rgb(src, flags & 2);
}

/* The cell's combining characters, each coded from a zero state, then a zero character. */
void makeliteral_cc(literal *out, const term_cell *c, uint32_t *)
{
    for (c = next_cc(c); c; c = next_cc(c)) {
        kx_assert(c->chr != 0);
        uint32_t zstate = 0;
        put_chr(out, uint32_t(c->chr), &zstate);
    }
    uint32_t zstate = 0;
    put_chr(out, 0, &zstate);
}

void readliteral_cc(BinarySource *src, term_line *line, int col, uint32_t *)
{
    for (;;) {
        uint32_t zstate = 0;
        const uint32_t chr = get_chr(src, &zstate);
        if (!chr)
            return;
        add_cc(line, col, chr);
    }
}

/* Opens a literal block: a placeholder header byte, filled in when the block closes. */
size_t open_block(strbuf *b)
{
    const size_t hdrpos = b->len;
    put_byte(b, 0);
    return hdrpos;
}

void close_block(strbuf *b, size_t hdrpos, int hdrsize)
{
    kx_assert(hdrsize >= 1 && hdrsize <= MAX_BLOCK);
    b->bytes[hdrpos] = uint8_t(hdrsize - 1);
}

/*
 * One stream of ldata's cells. Identical literals become a run from two on, except one-byte
 * literals, which only pay for a run from three on.
 */
void makerle(strbuf *b, const term_line *ldata, literal_writer makeliteral)
{
    const term_cell *c = ldata->chars;
    size_t hdrpos = open_block(b);
    int hdrsize = 0;     /* literals in the open block */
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
                close_block(b, hdrpos, hdrsize);
                hdrpos = open_block(b);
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
            close_block(b, hdrpos, before);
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

        hdrpos = open_block(b);
        hdrsize = 0;
        prev2 = false;
    }

    if (hdrsize > 0)
        close_block(b, hdrpos, hdrsize);
    else
        strbuf_shrink_to(b, hdrpos);
}

/* One stream into ldata's cells; a run's literal is read again for every cell it stands for. */
void readrle(BinarySource *bs, term_line *ldata, literal_reader readliteral)
{
    uint32_t state = 0;
    int n = 0;
    while (n < ldata->cols) {
        const unsigned char hdr = get_byte(bs);
        if (hdr >= 0x80) {
            const int count = hdr - 0x80 + MIN_RUN;
            const size_t pos = bs->pos;
            const uint32_t runstate = state;
            for (int i = 0; i < count; i++) {
                kx_assert(n < ldata->cols);
                BinarySource_REWIND_TO(bs, pos);
                state = runstate;
                readliteral(bs, ldata, n++, &state);
            }
        } else {
            for (int i = 0; i <= hdr; i++) {
                kx_assert(n < ldata->cols);
                readliteral(bs, ldata, n++, &state);
            }
        }
        kx_assert(!get_err(bs));
    }
    kx_assert(n == ldata->cols);
}

constexpr literal_writer writers[] = {makeliteral_chr, makeliteral_attr, makeliteral_truecolour,
                                      makeliteral_cc};
constexpr literal_reader readers[] = {readliteral_chr, readliteral_attr, readliteral_truecolour,
                                      readliteral_cc};

}  // namespace

compressed_line *compressline_no_free(const term_line *line)
{
    // One scratch buffer serves every line (the engine is single-threaded), so a line costs a
    // single allocation: its own.
    static strbuf *const b = strbuf_new();
    strbuf_shrink_to(b, 0);
    put_varint(b, uint32_t(line->cols));
    put_varint(b, line->line_attrs | (line->trusted ? LINE_TRUSTED_FLAG : 0));
    for (literal_writer writer : writers)
        makerle(b, line, writer);

    compressed_line *cline = snew_plus(compressed_line, b->len);
    cline->len = b->len;
    memcpy(cline + 1, b->bytes, b->len);
    return cline;
}

term_line *decompressline_no_free(const compressed_line *cline)
{
    BinarySource bs[1];
    BinarySource_init(bs, compressed_line_data(cline), cline->len);
    const uint32_t cols = get_varint(bs);
    const uint32_t attrs = get_varint(bs);
    kx_assert(!get_err(bs) && cols <= uint32_t(INT32_MAX));

    term_line *ldata = newline(int(cols), term_cell{0, 0, truecolour_none, 0});
    ldata->line_attrs = uint16_t(attrs & 0xFFFF);
    ldata->trusted = (attrs & LINE_TRUSTED_FLAG) != 0;
    ldata->temporary = true;
    for (literal_reader reader : readers)
        readrle(bs, ldata, reader);
    kx_assert(!get_err(bs));
    kx_assert(get_avail(bs) == 0);
    return ldata;
}
