/*
 * Scrollback line compression: random lines (deep combining chains, truecolour, every stored
 * attribute bit, trust and wrap flags, long runs, blank tails, pens held over spans of cells
 * with marks on most of them) come back identical, and the
 * encoded bytes show the run-length and literal forms at their boundaries.
 */
#include "terminal/compressed_line.h"
#include "terminal/term_line.h"
#include "base/memory.h"

#include "reference_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

struct Cell {
    uint64_t chr, attr;
    truecolour tc;
    std::vector<uint32_t> ccs;
};

term_line *makeLine(const std::vector<Cell> &cells, uint16_t line_attrs = 0, bool trusted = false)
{
    term_line *line = newline(int(cells.size()), blank_cell);
    line->line_attrs = line_attrs;
    line->trusted = trusted;
    for (size_t i = 0; i < cells.size(); i++) {
        line->chars[i] = term_cell{cells[i].chr, cells[i].attr, cells[i].tc, 0};
        for (uint32_t cc : cells[i].ccs)
            add_cc(line, int(i), cc);
    }
    return line;
}

Bytes encode(const term_line *line)
{
    compressed_line *cline = compressline_no_free(line);
    Bytes bytes(compressed_line_data(cline), compressed_line_data(cline) + cline->len);
    sfree(cline);
    return bytes;
}

Bytes encodeChars(const std::vector<uint64_t> &chrs)
{
    std::vector<Cell> cells;
    for (uint64_t c : chrs)
        cells.push_back(Cell{c, ATTR_DEFAULT_COLOURS, truecolour_none, {}});
    term_line *line = makeLine(cells);
    Bytes bytes = encode(line);
    freeline(line);
    return bytes;
}

/* The first len bytes after the two varints: the start of the character stream. */
Bytes charStream(const Bytes &encoded, size_t len)
{
    size_t start = 0;
    for (int varints = 0; varints < 2; start++)
        if (!(encoded[start] & 0x80))
            varints++;
    return Bytes(encoded.begin() + long(start), encoded.begin() + long(start + len));
}

void expectRoundTrip(const term_line *line)
{
    compressed_line *cline = compressline_no_free(line);
    term_line *back = decompressline_no_free(cline);
    sfree(cline);
    ASSERT_EQ(back->cols, line->cols);
    EXPECT_TRUE(back->temporary);
    EXPECT_EQ(back->line_attrs, line->line_attrs);
    EXPECT_EQ(back->trusted, line->trusted);
    for (int i = 0; i < line->cols; i++)
        ASSERT_TRUE(term_cells_equal(&back->chars[i], &line->chars[i])) << "column " << i;
    freeline(back);
}

class RandomLines {
public:
    explicit RandomLines(unsigned seed) : rng(seed) {}

    term_line *next()
    {
        static const int widths[] = {0, 1, 2, 3, 80, 127, 128, 129, 130, 300, 1000};
        const int cols = below(3) ? widths[below(std::size(widths))] : 1 + below(400);
        std::vector<Cell> pool;
        for (int i = 0; i < 4; i++)
            pool.push_back(cell());
        std::vector<Cell> cells;
        while (int(cells.size()) < cols) {
            // Runs of a few shared cells, of every length around the block and run limits.
            const Cell c = below(2) ? pool[below(pool.size())] : cell();
            const int run = below(4) ? 1 + below(4) : 1 + below(300);
            for (int i = 0; i < run && int(cells.size()) < cols; i++)
                cells.push_back(c);
        }
        if (cols > 0 && below(2))
            blankTail(cells, pool);
        static const uint16_t attrs[] = {LINE_NORMAL, LINE_DOUBLE_WIDTH, LINE_DOUBLE_TOP,
                                         LINE_DOUBLE_BOTTOM | LINE_WRAPPED,
                                         LINE_WRAPPED | LINE_WRAPPED_PADDED};
        return makeLine(cells, attrs[below(std::size(attrs))], below(2));
    }

    /*
     * A line as coloured output leaves it: a pen (attributes and colours) held for a few cells,
     * or for spans around the block and run limits, each cell with a character of its own. With
     * twins, some spans take a copy of the pen that differs only in bits the codec drops (the
     * attribute word's top bit and upper half, a disabled colour's channels), so spans of
     * different words hold one literal. Marks go on most cells, on few, or on none; a cell may
     * repeat the chain before it.
     */
    term_line *penLine(bool twins)
    {
        static const int widths[] = {1, 2, 80, 128, 129, 130, 200, 300};
        const int cols = below(2) ? widths[below(std::size(widths))] : 1 + below(400);
        std::vector<Cell> pens;
        for (int i = 0; i < 4; i++)
            pens.push_back(cell());
        const unsigned marked = below(3); /* in fifths: most cells, one in five, none */
        std::vector<Cell> cells;
        while (int(cells.size()) < cols) {
            Cell pen = below(3) ? pens[below(pens.size())] : cell();
            if (twins && below(3) == 0)
                pen = twin(pen);
            const int span = below(6) ? 1 + below(8) : 120 + below(16);
            for (int i = 0; i < span && int(cells.size()) < cols; i++) {
                Cell c = pen;
                c.chr = below(3) ? 'a' + below(3) : chr();
                c.ccs.clear();
                if (below(5) < (marked == 0 ? 4u : marked == 1 ? 1u : 0u)) {
                    if (!cells.empty() && !cells.back().ccs.empty() && below(4) == 0)
                        c.ccs = cells.back().ccs;
                    else
                        for (unsigned m = 1 + below(2); m > 0; m--)
                            c.ccs.push_back(below(8) ? 0x300 + below(0x70) : chr() | 1);
                }
                cells.push_back(c);
            }
        }
        if (below(2))
            blankTail(cells, pens);
        return makeLine(cells, LINE_NORMAL, below(2));
    }

private:
    std::mt19937 rng;

    unsigned below(size_t n) { return unsigned(rng() % n); }

    Cell twin(Cell pen)
    {
        pen.attr |= (uint64_t(rng()) << 32 | rng()) & ~uint64_t(0x7FFFFFFF);
        for (optionalrgb *rgb : {&pen.tc.fg, &pen.tc.bg})
            if (!rgb->enabled)
                *rgb = optionalrgb{0, uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
        return pen;
    }

    /* A tail of one chainless cell, as a short line on a wide screen ends, of lengths around
     * the run limit. Cells before it may share only its character, so that the character
     * stream's run reaches into it from cells the other streams tell apart. */
    void blankTail(std::vector<Cell> &cells, const std::vector<Cell> &pool)
    {
        static const int lengths[] = {1, 2, 3, 128, 129, 130, 131, 258, 259};
        const int cols = int(cells.size());
        const int len = std::min(cols, below(2) ? lengths[below(std::size(lengths))] : 1 + int(below(cols)));
        Cell tail = pool[below(pool.size())];
        tail.ccs.clear();
        for (int i = cols - len; i < cols; i++)
            cells[size_t(i)] = tail;
        if (below(2))
            for (int i = std::max(0, cols - len - 1 - int(below(4))); i < cols - len; i++)
                cells[size_t(i)].chr = tail.chr;
    }

    uint32_t chr()
    {
        switch (below(8)) {
        case 0: return CHARSET_ASCII | below(256);
        case 1: return CHARSET_LINE_DRAWING | below(256);
        case 2: return 0x20 + below(0x60);
        case 3: return 0x4E00 + below(0x5000);
        case 4: return UCSWIDE;
        case 5: return 0x1F300 + below(0x300);
        case 6: return uint32_t(rng()); /* any 32-bit value, the five-byte form included */
        default: return below(0x110000);
        }
    }

    optionalrgb rgb()
    {
        if (below(2))
            return optionalrgb_none;
        return optionalrgb{1, uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
    }

    Cell cell()
    {
        Cell c{chr(), 0, {rgb(), rgb()}, {}};
        // Ordinary attributes mostly; otherwise any of the 31 bits the attribute word keeps.
        c.attr = below(2) ? ATTR_DEFAULT_COLOURS | (rng() & 0x3C0000) : rng() & 0x7FFFFFFF;
        if (below(3) == 0) {
            const int n = below(4) ? 1 + below(3) : 1 + below(MAX_COMBINING);
            for (int i = 0; i < n; i++) {
                uint32_t cc;
                do
                    cc = chr();
                while (cc == 0);
                c.ccs.push_back(cc);
            }
        }
        return c;
    }
};

TEST(CompressedLine, RandomLinesRoundTripExactly)
{
    for (unsigned seed = 1; seed <= 4; seed++) {
        RandomLines lines(seed);
        for (int i = 0; i < 500; i++) {
            term_line *line = lines.next();
            expectRoundTrip(line);
            freeline(line);
            if (HasFatalFailure())
                return;
        }
    }
}

TEST(CompressedLine, RandomLinesEncodeByteForByteAsTheReferenceCodec)
{
    for (unsigned seed = 11; seed <= 14; seed++) {
        RandomLines lines(seed);
        for (int i = 0; i < 500; i++) {
            term_line *line = lines.next();
            ASSERT_EQ(encode(line), reference_codec::encode(line)) << "seed " << seed << ", line " << i;
            freeline(line);
        }
    }
}

TEST(CompressedLine, PenSpansRoundTripAndEncodeAsTheReferenceCodec)
{
    for (unsigned seed = 21; seed <= 24; seed++) {
        RandomLines lines(seed);
        for (int i = 0; i < 500; i++) {
            term_line *line = lines.penLine(false);
            expectRoundTrip(line);
            ASSERT_EQ(encode(line), reference_codec::encode(line)) << "seed " << seed << ", line " << i;
            freeline(line);
            if (HasFatalFailure())
                return;
            // Bits the codec drops come back cleared, so only the bytes can be compared.
            line = lines.penLine(true);
            ASSERT_EQ(encode(line), reference_codec::encode(line))
                << "seed " << seed << ", line " << i << " with twins";
            freeline(line);
        }
    }
}

/*
 * Each stream with a block of 0 to 128 literals that repeat nothing (cells alternating between
 * two literals), then a run of one literal from 1 to 130 cells (a one-byte literal or a longer
 * one), then the alternation again, ending in a chain on the last column. Runs cut short by a
 * block that fills while their first copies enter it, and chain-less stretches of any length
 * between chains, encode as the reference codec does.
 */
TEST(CompressedLine, RunsAfterNearlyFullBlocksEncodeAsTheReferenceCodec)
{
    const Cell plain{'a', ATTR_DEFAULT_COLOURS, truecolour_none, {}};
    const truecolour red{{1, 200, 0, 0}, optionalrgb_none};
    struct Stream {
        const char *name;
        Cell odd, even, run; /* the alternation's two cells, and the run's */
    };
    const Stream streams[] = {
        {"characters",
         {0x4E00, ATTR_DEFAULT_COLOURS, truecolour_none, {}},
         {UCSWIDE, ATTR_DEFAULT_COLOURS, truecolour_none, {}},
         plain},
        {"attributes",
         plain,
         {'a', ATTR_DEFAULT_COLOURS | ATTR_BOLD, truecolour_none, {}},
         {'a', ATTR_DEFAULT_COLOURS | ATTR_UNDERLINE, truecolour_none, {}}},
        {"one-byte colours", {'a', ATTR_DEFAULT_COLOURS, red, {}}, plain, plain},
        {"colours",
         plain,
         {'a', ATTR_DEFAULT_COLOURS, red, {}},
         {'a', ATTR_DEFAULT_COLOURS, {optionalrgb_none, {1, 0, 0, 9}}, {}}},
        {"chains",
         {'a', ATTR_DEFAULT_COLOURS, truecolour_none, {0x301}},
         {'a', ATTR_DEFAULT_COLOURS, truecolour_none, {0x302, 0x323}},
         plain},
        {"equal chains",
         {'a', ATTR_DEFAULT_COLOURS, truecolour_none, {0x301}},
         plain,
         {'a', ATTR_DEFAULT_COLOURS, truecolour_none, {0x302, 0x323}}},
    };
    for (const Stream &stream : streams)
        for (int before : {0, 1, 2, 124, 125, 126, 127, 128})
            for (int run : {1, 2, 3, 4, 128, 129, 130}) {
                std::vector<Cell> cells;
                for (int i = 0; i < before; i++)
                    cells.push_back(i % 2 ? stream.even : stream.odd);
                cells.insert(cells.end(), size_t(run), stream.run);
                for (int i = 0; i < 5; i++)
                    cells.push_back(i % 2 ? stream.odd : stream.even);
                cells.back().ccs = {0x304};
                term_line *line = makeLine(cells);
                expectRoundTrip(line);
                ASSERT_EQ(encode(line), reference_codec::encode(line))
                    << stream.name << ", " << before << " before a run of " << run;
                freeline(line);
                if (HasFatalFailure())
                    return;
            }
}

TEST(CompressedLine, EveryAttributeBitAndCombiningDepthRoundTrips)
{
    std::vector<Cell> cells;
    for (int bit = 0; bit < 31; bit++)
        cells.push_back(Cell{'a', uint64_t(1) << bit, truecolour_none, {}});
    for (int depth = 0; depth <= MAX_COMBINING; depth++) {
        Cell c{0x1100, ATTR_DEFAULT_COLOURS, {{1, 0, 0, 0}, {1, 255, 255, 255}}, {}};
        for (int i = 0; i < depth; i++)
            c.ccs.push_back(0x300 + i);
        cells.push_back(c);
        cells.push_back(Cell{UCSWIDE, ATTR_DEFAULT_COLOURS, truecolour_none, {}});
    }
    term_line *line = makeLine(cells, LINE_WRAPPED | LINE_WRAPPED_PADDED, true);
    expectRoundTrip(line);
    freeline(line);
}

TEST(CompressedLine, OneByteLiteralsRunFromThreeOnLongerOnesFromTwo)
{
    // Two As are two literals under one header; three are a run of 3.
    EXPECT_EQ(charStream(encodeChars({'A', 'A'}), 3), (Bytes{0x01, 'A', 'A'}));
    EXPECT_EQ(charStream(encodeChars({'A', 'A', 'A'}), 2), (Bytes{0x81, 'A'}));
    // A literal block ahead of a run is closed before the run's header.
    EXPECT_EQ(charStream(encodeChars({'A', 'B', 'B', 'B'}), 4), (Bytes{0x00, 'A', 0x81, 'B'}));
    // Two-byte literals: a pair is already a run. (0x80 stays two bytes: its state is 0.)
    EXPECT_EQ(charStream(encodeChars({0x80, 0x80}), 3), (Bytes{0x80, 0x80, 0x80}));
    // 0x100 twice is no run: the second one shares the first one's block and takes one byte.
    EXPECT_EQ(charStream(encodeChars({0x100, 0x100}), 4), (Bytes{0x01, 0x81, 0x00, 0x00}));
    // The attribute stream of a line in default colours is one run of two-byte literals.
    const Bytes two = encodeChars({'A', 'A'});
    EXPECT_EQ(Bytes(two.begin() + 5, two.begin() + 8), (Bytes{0x80, 0x02, 0x50}));
}

TEST(CompressedLine, RunsStopAt129CellsAndBlocksAt128Literals)
{
    EXPECT_EQ(charStream(encodeChars(std::vector<uint64_t>(300, 'x')), 6),
              (Bytes{0xFF, 'x', 0xFF, 'x', 0xA8, 'x'}));

    std::vector<uint64_t> distinct;
    for (int i = 0; i < 130; i++)
        distinct.push_back(i % 2 ? 'a' : 'b');
    const Bytes bytes = encodeChars(distinct);
    // Columns 130 take two varint bytes, so the character stream starts at offset 3.
    EXPECT_EQ(bytes[0], 0x82);
    EXPECT_EQ(bytes[1], 0x01);
    EXPECT_EQ(bytes[3], 0x7F);
    EXPECT_EQ(bytes[3 + 129], 0x01);
}

TEST(CompressedLine, CharacterLiteralFormsFollowTheState)
{
    // 0x7F after 0x41 shares its half-block: one byte; 0x80 does not.
    EXPECT_EQ(charStream(encodeChars({0x41, 0x7F}), 3), (Bytes{0x01, 0x41, 0x7F}));
    EXPECT_EQ(charStream(encodeChars({0x41, 0x80}), 4), (Bytes{0x01, 0x41, 0x80, 0x80}));
    EXPECT_EQ(charStream(encodeChars({CHARSET_ASCII | 'h', CHARSET_ASCII | 'i'}), 5),
              (Bytes{0x01, 0xC0, 0xD8, 'h', 'i'}));
    EXPECT_EQ(charStream(encodeChars({0x10FFFF}), 4), (Bytes{0x00, 0xD0, 0xFF, 0xFF}));
    EXPECT_EQ(charStream(encodeChars({0x0FFFFFFF}), 5), (Bytes{0x00, 0xEF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(charStream(encodeChars({0x10000000}), 6), (Bytes{0x00, 0xF0, 0x10, 0x00, 0x00, 0x00}));
    // Literals of two forms that end in the same bytes are no repeat of each other.
    EXPECT_EQ(charStream(encodeChars({0x1234, 0x9234}), 6), (Bytes{0x01, 0x92, 0x34, 0xC0, 0x92, 0x34}));
    EXPECT_EQ(charStream(encodeChars({0x01234567, 0xE1234567}), 10),
              (Bytes{0x01, 0xE1, 0x23, 0x45, 0x67, 0xF0, 0xE1, 0x23, 0x45, 0x67}));
}

TEST(CompressedLine, ColumnCountsFrom128TakeTwoVarintBytes)
{
    term_line *line = newline(127, blank_cell);
    EXPECT_EQ(encode(line)[0], 127);
    resizeline(line, 128);
    const Bytes bytes = encode(line);
    EXPECT_EQ(bytes[0], 0x80);
    EXPECT_EQ(bytes[1], 0x01);
    freeline(line);
}

TEST(CompressedLine, BlankLinesCostAFewBytesPerRun)
{
    term_line *line = newline(80, blank_cell);
    // Two varints; the first blank takes a three-byte literal, the other 79 a one-byte run;
    // then one run for each of the other streams.
    EXPECT_EQ(encode(line).size(), 2u + (4 + 2) + 3 + 2 + 2);
    resizeline(line, 1000);
    EXPECT_LE(encode(line).size(), 2u + 8 * (4 + 3 + 2 + 2));
    freeline(line);
}

} // namespace
