/*
 * Lines and their combining-character chains: the 32-character limit and the U+FFFD fixed
 * point, reuse of freed overflow cells, resizing that keeps chains, and copies and moves that
 * carry chains along (including a copy of a cell onto itself), the flag a copied
 * right-to-left character sets, and where a line's blank tail starts.
 */
#include "terminal/term_line.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

std::vector<uint64_t> ccsOf(const term_line *line, int col)
{
    std::vector<uint64_t> out;
    for (const term_cell *c = next_cc(&line->chars[col]); c; c = next_cc(c))
        out.push_back(c->chr);
    return out;
}

struct LineTest : ::testing::Test {
    term_line *line = newline(4, blank_cell);
    void TearDown() override { freeline(line); }
};

TEST_F(LineTest, ThirtyThirdCombiningCharacterCollapsesTheCellToReplacement)
{
    line->chars[1].chr = 'e';
    for (uint32_t i = 0; i < MAX_COMBINING; i++)
        add_cc(line, 1, 0x300 + i);
    EXPECT_EQ(ccsOf(line, 1).size(), 32u);
    EXPECT_EQ(line->chars[1].chr, 'e');

    add_cc(line, 1, 0x301);
    EXPECT_EQ(line->chars[1].chr, UCS_REPLACEMENT);
    EXPECT_TRUE(ccsOf(line, 1).empty());
    // The collapsed cell is a fixed point.
    add_cc(line, 1, 0x302);
    EXPECT_EQ(line->chars[1].chr, UCS_REPLACEMENT);
    EXPECT_TRUE(ccsOf(line, 1).empty());
}

TEST_F(LineTest, ClearedChainsAreReusedBeforeTheLineGrows)
{
    for (int col = 0; col < 4; col++)
        add_cc(line, col, 0x301);
    const int size = line->size;
    for (int round = 0; round < 50; round++) {
        clear_cc(line, round % 4);
        add_cc(line, round % 4, 0x302);
    }
    EXPECT_EQ(line->size, size);
    EXPECT_EQ(ccsOf(line, 0), std::vector<uint64_t>{0x302});
    EXPECT_EQ(ccsOf(line, 1), std::vector<uint64_t>{0x302});
}

TEST_F(LineTest, ResizingKeepsTheChainsOfKeptCellsAndBlanksNewOnes)
{
    add_cc(line, 0, 0x301);
    add_cc(line, 0, 0x302);
    add_cc(line, 3, 0x303);
    resizeline(line, 10);
    EXPECT_EQ(ccsOf(line, 0), (std::vector<uint64_t>{0x301, 0x302}));
    EXPECT_EQ(ccsOf(line, 3), std::vector<uint64_t>{0x303});
    EXPECT_TRUE(term_cells_equal(&line->chars[9], &blank_cell));

    // Narrowing frees the dropped cell's chain; the freed cells serve the next addition.
    resizeline(line, 2);
    EXPECT_EQ(ccsOf(line, 0), (std::vector<uint64_t>{0x301, 0x302}));
    const int size = line->size;
    add_cc(line, 1, 0x304);
    EXPECT_EQ(line->size, size);
    resizeline(line, 4);
    EXPECT_EQ(ccsOf(line, 0), (std::vector<uint64_t>{0x301, 0x302}));
    EXPECT_EQ(ccsOf(line, 1), std::vector<uint64_t>{0x304});
    EXPECT_TRUE(ccsOf(line, 3).empty());
}

TEST_F(LineTest, CopiesCarryTheChainEvenOntoThemselves)
{
    term_line *other = newline(2, blank_cell);
    other->chars[1] = term_cell{'a', ATTR_BOLD, {{1, 2, 3, 4}, optionalrgb_none}, 0};
    add_cc(other, 1, 0x301);
    add_cc(other, 1, 0x302);

    copy_termchar(line, 2, &other->chars[1]);
    EXPECT_TRUE(term_cells_equal(&line->chars[2], &other->chars[1]));
    copy_termchar(line, 2, &line->chars[2]);
    EXPECT_EQ(ccsOf(line, 2), (std::vector<uint64_t>{0x301, 0x302}));
    // Copying within the line while the copy itself has to grow the overflow area.
    for (int col = 0; col < 4; col++)
        copy_termchar(line, col, &line->chars[2]);
    for (int col = 0; col < 4; col++)
        EXPECT_TRUE(term_cells_equal(&line->chars[col], &other->chars[1])) << col;
    freeline(other);
}

TEST_F(LineTest, CopyingARightToLeftCharacterInFlagsTheLine)
{
    EXPECT_FALSE(line->may_need_bidi);
    term_line *other = newline(2, blank_cell);
    copy_termchar(line, 0, &other->chars[0]);
    EXPECT_FALSE(line->may_need_bidi);
    other->chars[1].chr = 0x05D0;
    copy_termchar(line, 1, &other->chars[1]);
    EXPECT_TRUE(line->may_need_bidi);
    freeline(other);
}

TEST_F(LineTest, MovingACellTakesItsChainAndLeavesNone)
{
    line->chars[0].chr = 'x';
    add_cc(line, 0, 0x301);
    add_cc(line, 3, 0x302);
    move_termchar(line, 3, 0);
    EXPECT_EQ(line->chars[3].chr, 'x');
    EXPECT_EQ(ccsOf(line, 3), std::vector<uint64_t>{0x301});
    EXPECT_TRUE(ccsOf(line, 0).empty());
    move_termchar(line, 1, 3);
    EXPECT_EQ(ccsOf(line, 1), std::vector<uint64_t>{0x301});
}

TEST(TermCellsEqual, ComparesChainsAndMaskedAttributes)
{
    term_line *a = newline(2, blank_cell), *b = newline(2, blank_cell);
    add_cc(a, 0, 0x301);
    EXPECT_FALSE(term_cells_equal(&a->chars[0], &b->chars[0]));
    add_cc(b, 0, 0x301);
    EXPECT_TRUE(term_cells_equal(&a->chars[0], &b->chars[0]));
    add_cc(b, 0, 0x302);
    EXPECT_FALSE(term_cells_equal(&a->chars[0], &b->chars[0]));
    a->chars[1].attr |= ATTR_PAINT_COMBINING;
    EXPECT_FALSE(term_cells_equal(&a->chars[1], &b->chars[1]));
    EXPECT_TRUE(term_cells_equal(&a->chars[1], &b->chars[1], ~uint64_t(ATTR_PAINT_COMBINING)));
    freeline(a);
    freeline(b);
}

/* The links the line's chains hold. */
int linksIn(const term_line *line)
{
    int links = 0;
    for (int col = 0; col < line->cols; col++)
        links += int(ccsOf(line, col).size());
    return links;
}

// Random edits against a model of each cell's chain: every chain keeps its characters through
// fills, resizes, copies and moves, and the overflow area grows only once every cell of it is
// in use, whether freed one chain at a time or all at once by a fill.
TEST(OverflowArea, ChainsMatchAModelAndFreedCellsAreUsedBeforeItGrows)
{
    std::mt19937 rng(20261220);
    term_line *line = newline(6, blank_cell);
    std::vector<std::vector<uint64_t>> model(6);
    for (int step = 0; step < 4000; step++) {
        const int cols = line->cols, col = int(rng() % unsigned(cols));
        const int size = line->size, links = linksIn(line);
        const uint64_t chr = 0x300 + rng() % 0x70;
        switch (rng() % 16) {
        case 0:
            clear_cc(line, col);
            model[col].clear();
            break;
        case 1:
            fill_line(line, cols, blank_cell);
            for (auto &chain : model)
                chain.clear();
            break;
        case 2: {
            const int to = 1 + int(rng() % 9);
            resizeline(line, to);
            model.resize(size_t(to));
            break;
        }
        case 3: {
            const int from = int(rng() % unsigned(cols));
            copy_termchar(line, col, &line->chars[from]);
            model[col] = model[from];
            break;
        }
        case 4: {
            const int from = int(rng() % unsigned(cols));
            move_termchar(line, col, from);
            if (col != from) {
                model[col] = model[from];
                model[from].clear();
            }
            break;
        }
        default:
            // Short of the limit, so the model need not collapse chains to U+FFFD.
            if (model[col].size() < MAX_COMBINING) {
                add_cc(line, col, chr);
                model[col].push_back(chr);
                if (line->size != size) {
                    EXPECT_EQ(links, size - cols) << "grew with free cells, step " << step;
                }
            }
        }
        ASSERT_EQ(line->cols, int(model.size()));
        for (int c = 0; c < line->cols; c++)
            ASSERT_EQ(ccsOf(line, c), model[c]) << "step " << step << " col " << c;
    }
    freeline(line);
}

// The tail is where the codec and the row blanking stop looking at cells one by one, so any
// field that tells a cell from the last one must end it.
TEST(BlankTail, StartsAfterTheLastCellUnlikeTheLastOne)
{
    term_cell high_attr = blank_cell, unused_channel = blank_cell, truecolour = blank_cell;
    high_attr.attr |= uint64_t(1) << 40;
    unused_channel.tc.fg.r = 7; /* not enabled, but not the same bytes */
    truecolour.tc.bg = optionalrgb{1, 1, 2, 3};
    const term_cell letter = {CHARSET_ASCII | 'a', ATTR_DEFAULT_COLOURS, truecolour_none, 0};
    struct Case {
        const char *name;
        std::vector<term_cell> cells;
        int chain_at; /* a combining character on this cell, or -1 */
        int expected;
    } cases[] = {
        {"no columns", {}, -1, 0},
        {"all blank", {blank_cell, blank_cell, blank_cell}, -1, 0},
        {"text then blanks", {letter, letter, blank_cell, blank_cell}, -1, 2},
        {"no tail but the last cell", {blank_cell, letter}, -1, 1},
        {"an attribute bit the codec drops", {blank_cell, high_attr, blank_cell}, -1, 2},
        {"an unused colour channel", {unused_channel, blank_cell, blank_cell}, -1, 1},
        {"a truecolour background", {blank_cell, truecolour, truecolour}, -1, 1},
        {"a chain before the tail", {blank_cell, blank_cell, blank_cell}, 1, 2},
        {"a chain on the last cell", {blank_cell, blank_cell}, 1, 2},
    };
    for (const Case &c : cases) {
        term_line *line = newline(int(c.cells.size()), blank_cell);
        std::copy(c.cells.begin(), c.cells.end(), line->chars);
        if (c.chain_at >= 0)
            add_cc(line, c.chain_at, 0x301);
        EXPECT_EQ(blank_tail(line), c.expected) << c.name;
        freeline(line);
    }
}

// Long tails are compared several cells at a time: whichever cell of a step holds the one
// difference, and whichever field it is in, the tail starts after it.
TEST(BlankTail, FindsTheLastUnlikeCellAtEveryColumnOfALongLine)
{
    term_cell high_attr = blank_cell, truecolour = blank_cell, letter = blank_cell;
    high_attr.attr |= uint64_t(1) << 40;
    truecolour.tc.fg = optionalrgb{1, 9, 8, 7};
    letter.chr = CHARSET_ASCII | 'q';
    const struct {
        const char *name;
        term_cell cell;
        bool chain; /* the blank cell with a combining character instead */
    } unlike[] = {{"letter", letter, false},
                  {"high attribute bit", high_attr, false},
                  {"truecolour", truecolour, false},
                  {"chain", blank_cell, true}};
    for (int cols : {5, 9, 13, 30}) {
        for (const auto &u : unlike) {
            for (int at = -1; at < cols; at++) {
                term_line *line = newline(cols, blank_cell);
                if (at >= 0) {
                    if (u.chain)
                        add_cc(line, at, 0x301);
                    else
                        line->chars[at] = u.cell;
                }
                // An unlike last cell is the tail itself, unless it has a chain: then there is none.
                const int expected = at < 0 ? 0 : at < cols - 1 ? at + 1 : u.chain ? cols : cols - 1;
                EXPECT_EQ(blank_tail(line), expected) << u.name << " at " << at << " of " << cols;
                freeline(line);
            }
        }
    }
}

} // namespace
