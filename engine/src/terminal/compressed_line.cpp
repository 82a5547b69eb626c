/*
 * The scrollback line codec. Each stream is a run-length sequence of per-cell literals: a
 * header byte 0x00-0x7F introduces that many plus one literals, 0x80-0xFF one literal that
 * stands for 2 to 129 cells. Encoding compares cells by a per-stream key and writes each kept
 * literal once into a buffer reserved for the whole line; decoding reads a BinarySource and
 * treats the bytes as the trusted internal data they are, asserting on anything malformed.
 */
#include "terminal/compressed_line.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "base/marshal.h"
#include "base/memory.h"
#include "terminal/term_line.h"

namespace {

constexpr uint32_t LINE_TRUSTED_FLAG = 0x10000; /* beside line_attrs in the second varint */
constexpr int MAX_BLOCK = 128;                  /* literals after one literal header */
constexpr int MIN_RUN = 2, MAX_RUN = 129;       /* cells stood for by one run header */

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

/*
 * The encoder writes into one scratch buffer sized for the line's worst case before the first
 * byte, so no write checks for room. A literal is never written to be compared: each stream
 * has a key that is equal exactly when two literals' bytes would be, and writes the bytes only
 * once they are kept.
 */
struct out_bytes {
    unsigned char *p;
    size_t len;

    void byte(unsigned v) { p[len++] = uint8_t(v); }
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
    /* The low n (1 to 8) bytes of v, most significant first, in one store: the buffer keeps
     * LITERAL_SLACK bytes beyond the bound. */
    void literal(uint64_t v, unsigned n) { ordered(__builtin_bswap64(v << (64 - 8 * n)), n); }
    /* The low n bytes of v, the lowest first, in one store. */
    void ordered(uint64_t v, unsigned n)
    {
        memcpy(p + len, &v, sizeof v);
        len += n;
    }
};
static_assert(std::endian::native == std::endian::little);
constexpr size_t LITERAL_SLACK = 8;

void put_varint(out_bytes &b, uint32_t value)
{
    while (value >= 0x80) {
        b.byte(0x80 | (value & 0x7F));
        value >>= 7;
    }
    b.byte(value);
}

/* The longest literal of one cell in each stream, without its combining characters. */
constexpr size_t MAX_CHR_LITERAL = 5, MAX_ATTR_LITERAL = 4, MAX_TC_LITERAL = 7;

/* A character literal's bytes in the order they are written (the first in the lowest byte, so
 * a one-byte literal is its value), and their count. */
struct chr_literal {
    uint64_t bytes;
    unsigned len;
};

/*
 * A character, in one to five bytes. state is the previous character with its low byte
 * cleared, so a character in the lower half of the same 256-character block takes one byte.
 */
[[gnu::always_inline]] inline chr_literal chr_literal_of(uint32_t chr, uint32_t *state)
{
    chr_literal lit;
    if ((chr & ~uint32_t(0x7F)) == *state)
        lit = {chr & 0x7F, 1};
    else if (chr < 0x4000)
        lit = {__builtin_bswap16(uint16_t(0x8000u | chr)), 2};
    else if (chr < 0x200000)
        lit = {__builtin_bswap32(0xC00000u | chr) >> 8, 3};
    else if (chr < 0x10000000)
        lit = {__builtin_bswap32(0xE0000000u | chr), 4};
    else
        lit = {0xF0 | uint64_t(__builtin_bswap32(chr)) << 8, 5};
    *state = chr & ~uint32_t(0xFF);
    return lit;
}

void put_chr_literal(out_bytes &out, chr_literal lit) { out.ordered(lit.bytes, lit.len); }

void put_chr(out_bytes &out, uint32_t chr, uint32_t *state)
{
    put_chr_literal(out, chr_literal_of(chr, state));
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

using literal_reader = void (*)(BinarySource *src, term_line *line, int col, uint32_t *state);

/*
 * The four streams. Each has a key per cell, equal exactly when the cells' literals are equal
 * byte for byte, with the literal's length and its writer; only the character stream keeps a
 * state. Each also has its reader.
 */
struct chr_stream {
    using key = chr_literal;
    uint32_t state = 0;

    key of(const term_cell &c) { return chr_literal_of(uint32_t(c.chr), &state); }
    /* The lead bits of a literal's bytes give its length, so the bytes alone compare it, and a
     * writer's loop need not keep the last literal's length. */
    static bool same(key a, key b) { return a.bytes == b.bytes; }
    static unsigned length(key k) { return k.len; }
    static void write(out_bytes &out, key k) { put_chr_literal(out, k); }
};

void readliteral_chr(BinarySource *src, term_line *line, int col, uint32_t *state)
{
    line->chars[col].chr = get_chr(src, state);
}

/* The permuted attribute word, in two bytes when it fits 15 bits, else four with the top bit
 * set. The key is the literal itself: this stream is cut into spans of one raw word (or written
 * whole when uniform), so a key is made once a span and serves every write of it. */
struct attr_stream {
    using key = uint32_t;
    uint32_t state = 0; /* unused */

    static key of(const term_cell &c)
    {
        const uint32_t p = permute_attr(uint32_t(c.attr));
        return p < 0x8000 ? p : p | 0x80000000;
    }
    static uint64_t raw(const term_cell &c) { return c.attr; }
    static unsigned length(key k) { return k < 0x8000 ? 2 : 4; }
    static void write(out_bytes &out, key k) { out.literal(k, length(k)); }
};

void readliteral_attr(BinarySource *src, term_line *line, int col, uint32_t *)
{
    uint32_t p = get_uint16(src);
    if (p & 0x8000)
        p = (p & 0x7FFF) << 16 | get_uint16(src);
    line->chars[col].attr = unpermute_attr(p);
}

/* A flags byte (1 foreground, 2 background), then the red, green and blue of each present
 * colour. The key packs the same bytes, flags first. */
struct truecolour_stream {
    struct key {
        uint64_t bytes;
        unsigned len;
        bool operator==(const key &) const = default;
    };
    uint32_t state = 0; /* unused */

    static void add_rgb(key &k, optionalrgb rgb)
    {
        if (rgb.enabled) {
            k.bytes = k.bytes << 24 | uint64_t(rgb.r) << 16 | uint64_t(rgb.g) << 8 | rgb.b;
            k.len += 3;
        }
    }
    static key of(const term_cell &c)
    {
        key k{uint64_t((c.tc.fg.enabled ? 1 : 0) | (c.tc.bg.enabled ? 2 : 0)), 1};
        add_rgb(k, c.tc.fg);
        add_rgb(k, c.tc.bg);
        return k;
    }
    static uint64_t raw(const term_cell &c)
    {
        uint64_t word;
        memcpy(&word, &c.tc, sizeof word);
        return word;
    }
    static unsigned length(key k) { return k.len; }
    static void write(out_bytes &out, key k) { out.literal(k.bytes, k.len); }
};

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

/* The cell's combining characters, each coded from a zero state, then a zero character. Two
 * literals are equal when their chains hold the same characters; the key is the cell. */
struct combining_stream {
    using key = const term_cell *;
    uint32_t state = 0; /* unused */

    static key of(const term_cell &c) { return &c; }
    static unsigned length(key k)
    {
        if (!k->combining_next)
            return 1;
        unsigned len = 1;
        for (const term_cell *c = next_cc(k); c; c = next_cc(c)) {
            uint32_t zstate = 0;
            len += chr_literal_of(uint32_t(c->chr), &zstate).len;
        }
        return len;
    }
    static bool same(key a, key b)
    {
        // Most cells have no chain: that settles it without walking.
        if (!a->combining_next || !b->combining_next)
            return a->combining_next == b->combining_next;
        for (a = next_cc(a), b = next_cc(b); a && b; a = next_cc(a), b = next_cc(b))
            if (a->chr != b->chr)
                return false;
        return !a && !b;
    }
    static void write(out_bytes &out, key k)
    {
        for (const term_cell *c = next_cc(k); c; c = next_cc(c)) {
            kx_assert(c->chr != 0);
            uint32_t zstate = 0;
            put_chr(out, uint32_t(c->chr), &zstate);
        }
        out.byte(0);
    }
};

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

template <class Stream> bool same_literal(typename Stream::key a, typename Stream::key b)
{
    if constexpr (requires { Stream::same(a, b); })
        return Stream::same(a, b);
    else
        return a == b;
}

/* Opens a literal block: a placeholder header byte, filled in when the block closes. */
size_t open_block(out_bytes &b)
{
    const size_t hdrpos = b.len;
    b.byte(0);
    return hdrpos;
}

void close_block(out_bytes &b, size_t hdrpos, int hdrsize)
{
    kx_assert(hdrsize >= 1 && hdrsize <= MAX_BLOCK);
    b.p[hdrpos] = uint8_t(hdrsize - 1);
}

/*
 * The blocks and runs of one stream, a literal at a time. Identical literals become a run from
 * two on, except one-byte literals, which only pay for a run from three on.
 */
template <class Stream> struct rle_writer {
    using key = typename Stream::key;
    out_bytes &b;
    size_t hdrpos;
    int hdrsize = 0;    /* literals in the open block */
    key prev{};         /* the block's last literal */
    bool prev2 = false; /* prev is a single byte that the literal before it repeated */
    size_t runpos = 0;  /* the open run's header */

    explicit rle_writer(out_bytes &out) : b(out), hdrpos(open_block(out)) {}

    bool repeats(key cur) const { return hdrsize > 0 && same_literal<Stream>(cur, prev); }
    /* Whether cur goes into the block rather than starting a run (repeat: cur is prev again).
     * The length only once it matters: for a combining literal it may be a walk of the chain. */
    bool joins_block(key cur, bool repeat) const
    {
        return !repeat || (Stream::length(cur) == 1 && !prev2);
    }
    /* Writes cur into the block; false when that filled the block, which starts a new one. */
    bool literal(key cur, bool repeat)
    {
        Stream::write(b, cur);
        prev2 = repeat;
        prev = cur;
        return count_literals(1);
    }
    /* Counts n literals just written into the block; false when they filled it, which starts
     * a new one. */
    bool count_literals(int n)
    {
        if ((hdrsize += n) < MAX_BLOCK)
            return true;
        close_block(b, hdrpos, hdrsize);
        next_block();
        return false;
    }
    /* A new, empty block after a full one or a run. */
    void next_block()
    {
        hdrpos = open_block(b);
        hdrsize = 0;
        prev2 = false;
    }
    /* Starts a run of cur: the copies already in the block leave it, and the run's literal
     * follows the block (or takes the place of the block when nothing else was in it). Returns
     * the cells the run stands for so far. */
    int start_run(key cur)
    {
        const int runlen = prev2 ? 3 : 2;
        hdrsize -= runlen - 1;
        b.len -= size_t(runlen - 1) * Stream::length(cur);
        open_run(cur);
        return runlen;
    }
    /* Closes the block as it stands (or drops it when empty) and opens a run of cur after it. */
    void open_run(key cur)
    {
        if (hdrsize > 0)
            close_block(b, hdrpos, hdrsize);
        else
            b.len = hdrpos;
        runpos = b.len;
        b.byte(0);
        Stream::write(b, cur);
    }
    void end_run(int runlen)
    {
        kx_assert(runlen >= MIN_RUN && runlen <= MAX_RUN);
        b.p[runpos] = uint8_t(0x80 | (runlen - MIN_RUN));
        next_block();
    }
    /* count cells of literal cur, which differs from the block's last literal, in as few
     * steps as the blocks and runs allow. */
    void cells(key cur, int count)
    {
        // Enough copies for a run, and room for those that would enter the block before it
        // starts: they would leave again, so the run starts at once.
        const int least = Stream::length(cur) == 1 ? MIN_RUN + 1 : MIN_RUN;
        if (count >= least && hdrsize + least - 1 < MAX_BLOCK) {
            const int runlen = std::min(count, MAX_RUN);
            open_run(cur);
            end_run(runlen);
            if ((count -= runlen) == 0)
                return;
        }
        literal(cur, false);
        for (count--; count > 0;) {
            const bool repeat = repeats(cur);
            if (joins_block(cur, repeat)) {
                literal(cur, repeat);
                count--;
                continue;
            }
            const int runlen = start_run(cur);
            const int take = std::min(count - 1, MAX_RUN - runlen);
            end_run(runlen + take);
            count -= 1 + take;
        }
    }
    void finish()
    {
        if (hdrsize > 0)
            close_block(b, hdrpos, hdrsize);
        else
            b.len = hdrpos;
    }
};

/*
 * Text: while each next character is another one of the same half-block (block is the state),
 * it is a one-byte literal that repeats nothing, taken without the form tests. chr - block is
 * below 0x80 exactly for the half-block, and is then the literal. last is the literal just
 * written, and becomes the last one taken. Returns the column after it.
 */
const term_cell *take_text(const term_cell *c, const term_cell *stop, uint32_t block, uint32_t *last,
                           unsigned char **out)
{
    for (; c < stop; c++) {
        const uint32_t lit = uint32_t(c->chr) - block;
        if (lit >= 0x80 || lit == *last)
            break;
        *(*out)++ = uint8_t(lit);
        *last = lit;
    }
    return c;
}

/*
 * The literals that follow one just written while each repeats nothing, up to the block's
 * room, without the general steps: text through take_text, and characters of any form (as
 * where the block changes every cell or two: wide characters and their right halves, symbols,
 * another script) a literal at a time. state is the character stream's. Returns the column
 * after the last one taken.
 */
int take_literals(rle_writer<chr_stream> &w, const term_cell *c, int n, int cols, uint32_t *state)
{
    const term_cell *cell = c + n, *const stop = c + std::min(cols, n + MAX_BLOCK - w.hdrsize);
    unsigned char *out = w.b.p + w.b.len;
    chr_literal last = w.prev;
    while (cell < stop) {
        if (last.len == 1) {
            uint32_t byte = uint32_t(last.bytes);
            cell = take_text(cell, stop, *state, &byte, &out);
            last.bytes = byte;
            if (cell == stop)
                break;
        }
        // A repeat leaves the state as it was: it is the same character.
        const chr_literal lit = chr_literal_of(uint32_t(cell->chr), state);
        if (lit.bytes == last.bytes)
            break;
        memcpy(out, &lit.bytes, sizeof lit.bytes); /* as out_bytes::ordered */
        out += lit.len;
        last = lit;
        cell++;
    }
    w.b.len = size_t(out - w.b.p);
    w.count_literals(int(cell - (c + n)));
    w.prev = last;
    return int(cell - c);
}

/* Whether cell, right after the run's cell, repeats the run's literal. Only the character
 * stream keeps a state, and inside a run that is the run character's block, in which its
 * literal repeats exactly when the character does. */
template <class Stream> bool repeats_run(const term_cell &cell, const term_cell &run)
{
    if constexpr (std::is_same_v<Stream, chr_stream>)
        return cell.chr == run.chr;
    else
        return same_literal<Stream>(Stream::of(cell), Stream::of(run));
}

/*
 * The combining literals that follow a chain just written while each repeats nothing, up to
 * the block's room, without the general steps: chains unlike the chain before them, and a lone
 * chain-less cell between chains (so the literal before a chain-less cell is a chain's). Two
 * chain-less cells in a row start a stretch, which is left to the caller. Returns the column
 * after the last one taken.
 */
int take_chains(rle_writer<combining_stream> &w, const term_cell *c, int n, int cols)
{
    const int from = n, stop = std::min(cols, n + MAX_BLOCK - w.hdrsize);
    const term_cell *last = w.prev;
    for (; n < stop; n++) {
        const term_cell *cell = c + n;
        if (cell->combining_next ? combining_stream::same(cell, last)
                                 : n + 1 < cols && !cell[1].combining_next)
            break;
        combining_stream::write(w.b, cell);
        last = cell;
    }
    w.count_literals(n - from);
    w.prev = last;
    return n;
}

/* The column after the chain-less cells from n on (n has none); the tail has none. */
int chainless_end(const term_cell *c, int n, int cols, int tail)
{
    const int stop = std::min(tail, cols);
    while (++n < stop && !c[n].combining_next) {
    }
    return n >= stop ? cols : n;
}

/*
 * One stream of ldata's cells, a cell at a time: the characters, and the chains of a line with
 * any. From column tail on the cells are copies of one another (blank_tail), so a run that
 * reaches into them takes the rest at once.
 */
template <class Stream> void makerle(out_bytes &b, const term_line *ldata, int tail)
{
    Stream stream;
    const term_cell *c = ldata->chars;
    const int cols = ldata->cols;
    rle_writer<Stream> w(b);

    for (int n = 0; n < cols;) {
        if constexpr (std::is_same_v<Stream, combining_stream>)
            if (!c[n].combining_next) {
                const int end = chainless_end(c, n, cols, tail);
                w.cells(&c[n], end - n);
                n = end;
                continue;
            }
        const auto cur = stream.of(c[n++]);
        const bool repeat = w.repeats(cur);
        if (w.joins_block(cur, repeat)) {
            const bool open = w.literal(cur, repeat);
            if constexpr (std::is_same_v<Stream, chr_stream>)
                if (open && !w.prev2)
                    n = take_literals(w, c, n, cols, &stream.state);
            if constexpr (std::is_same_v<Stream, combining_stream>)
                if (open && !w.prev2 && n < cols && c[n].combining_next)
                    n = take_chains(w, c, n, cols);
            continue;
        }

        int runlen = w.start_run(cur);
        const term_cell &run_cell = c[n - 1];
        while (n < cols && runlen < MAX_RUN && repeats_run<Stream>(c[n], run_cell)) {
            runlen++;
            n++;
            if (n > tail) {
                const int take = std::min(cols - n, MAX_RUN - runlen);
                runlen += take;
                n += take;
                break;
            }
        }
        w.end_run(runlen);
    }
    w.finish();
}

/*
 * The same for a stream whose literal is its cell's alone and follows from one word of it (the
 * attributes, the colours), where the pen changes every few cells: the line is cut where the
 * word changes, and each span of one literal is taken in one step. Words that differ only in
 * bits the literal drops join one span. The tail's cells all hold one word.
 */
template <class Stream> void make_spans(out_bytes &b, const term_line *ldata, int tail)
{
    const term_cell *c = ldata->chars;
    const int cols = ldata->cols, stop = std::min(tail + 1, cols);
    rle_writer<Stream> w(b);
    auto cur = cols > 0 ? Stream::of(c[0]) : typename Stream::key{};
    for (int n = 0; n < cols;) {
        auto next = cur;
        int end = n + 1;
        for (;;) {
            const uint64_t word = Stream::raw(c[end - 1]);
            while (end < stop && Stream::raw(c[end]) == word)
                end++;
            if (end >= stop)
                end = cols;
            if (end == cols || !((next = Stream::of(c[end])) == cur))
                break;
            end++;
        }
        w.cells(cur, end - n);
        n = end;
        cur = next;
    }
    w.finish();
}

/*
 * A stream whose cells all have one literal, as makerle writes it: runs of up to 129 cells,
 * then what is left over, where a single cell is a one-literal block and, for a one-byte
 * literal, a pair is a two-literal block.
 */
template <class Stream> void make_uniform(out_bytes &b, typename Stream::key k, int cols)
{
    const unsigned len = Stream::length(k);
    for (int left = cols; left > 0;) {
        if (left == 1 || (left == 2 && len == 1)) {
            b.byte(uint8_t(left - 1));
            for (; left > 0; left--)
                Stream::write(b, k);
        } else {
            const int run = left < MAX_RUN ? left : MAX_RUN;
            b.byte(uint8_t(0x80 | (run - MIN_RUN)));
            Stream::write(b, k);
            left -= run;
        }
    }
}

/* Which of the three streams whose literal depends on its cell alone hold one field in every
 * cell (the usual case), so that they are written without comparing literals. Cells with
 * combining characters never count as alike. */
struct uniform_streams {
    bool attr, truecolour, combining;
};

uniform_streams uniformity(const term_line *ldata, int tail)
{
    const term_cell *c = ldata->chars;
    if (ldata->cols == 0)
        return {false, false, false};
    // The tail's cells are copies of its first.
    const int cols = std::min(tail + 1, ldata->cols);
    // Differences gathered without a branch a cell, the attribute word and the colours (which
    // follow it) in one 16-byte load; two cells a step.
    static_assert(offsetof(term_cell, tc) == offsetof(term_cell, attr) + sizeof(uint64_t));
    const auto pen_of = [](const term_cell &cell) {
        return cell_bytes16_at(cell, offsetof(term_cell, attr));
    };
    const cell_bytes16 pen0 = pen_of(c[0]);
    cell_bytes16 diff{0, 0};
    uint32_t chains = uint32_t(c[0].combining_next);
#pragma GCC unroll 2
    for (int n = 1; n < cols; n++) {
        diff |= pen_of(c[n]) ^ pen0;
        chains |= uint32_t(c[n].combining_next);
    }
    return {diff[0] == 0, diff[1] == 0, chains == 0};
}

template <class Stream>
void make_stream(out_bytes &b, const term_line *ldata, int tail, bool uniform)
{
    if (uniform)
        make_uniform<Stream>(b, Stream::of(ldata->chars[0]), ldata->cols);
    else if constexpr (requires(const term_cell &c) { Stream::raw(c); })
        make_spans<Stream>(b, ldata, tail);
    else
        makerle<Stream>(b, ldata, tail);
}

/* The most bytes ldata can encode to (each cell a literal and a header in every stream, and
 * every combining character in the overflow area in its longest form), and the slack. */
size_t encoded_bound(const term_line *ldata)
{
    const size_t per_cell = 4 + MAX_CHR_LITERAL + MAX_ATTR_LITERAL + MAX_TC_LITERAL + 1;
    return 2 * 5 + size_t(ldata->cols) * per_cell +
           size_t(ldata->size - ldata->cols) * MAX_CHR_LITERAL + 4 + LITERAL_SLACK;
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

constexpr literal_reader readers[] = {readliteral_chr, readliteral_attr, readliteral_truecolour,
                                      readliteral_cc};

}  // namespace

ptrlen compressline_encode(const term_line *line, int *blank_from)
{
    // One scratch buffer serves every line (the engine is single-threaded).
    static unsigned char *scratch = nullptr;
    static size_t scratch_size = 0;
    sgrowarrayn(scratch, scratch_size, 0, encoded_bound(line));
    out_bytes b{scratch, 0};
    put_varint(b, uint32_t(line->cols));
    put_varint(b, line->line_attrs | (line->trusted ? LINE_TRUSTED_FLAG : 0));
    const int tail = blank_tail(line);
    if (blank_from)
        *blank_from = tail;
    makerle<chr_stream>(b, line, tail);
    const uniform_streams uniform = uniformity(line, tail);
    make_stream<attr_stream>(b, line, tail, uniform.attr);
    make_stream<truecolour_stream>(b, line, tail, uniform.truecolour);
    make_stream<combining_stream>(b, line, tail, uniform.combining);
    return make_ptrlen(b.p, b.len);
}

compressed_line *compressline_no_free(const term_line *line)
{
    const ptrlen encoded = compressline_encode(line);
    kx_assert(encoded.len <= UINT32_MAX);
    compressed_line *cline = snew_plus(compressed_line, encoded.len);
    cline->len = uint32_t(encoded.len);
    memcpy(cline + 1, encoded.ptr, encoded.len);
    return cline;
}

term_line *decompressline_no_free(const compressed_line *cline)
{
    return decompressline_encoded(make_ptrlen(compressed_line_data(cline), cline->len));
}

term_line *decompressline_encoded(ptrlen encoded)
{
    BinarySource bs[1];
    BinarySource_init_pl(bs, encoded);
    const uint32_t cols = get_varint(bs);
    const uint32_t attrs = get_varint(bs);
    kx_assert(!get_err(bs) && cols <= uint32_t(INT32_MAX));

    term_line *ldata = newline(int(cols), term_cell{0, 0, truecolour_none, 0});
    ldata->line_attrs = uint16_t(attrs & 0xFFFF);
    ldata->trusted = (attrs & LINE_TRUSTED_FLAG) != 0;
    ldata->temporary = true;
    for (literal_reader reader : readers)
        readrle(bs, ldata, reader);
    find_bidi_chars(ldata);
    kx_assert(!get_err(bs));
    kx_assert(get_avail(bs) == 0);
    return ldata;
}
