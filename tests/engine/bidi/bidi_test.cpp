/*
 * Reordering of single lines: what the terminal sees for right-to-left runs, brackets,
 * overrides, deep embeddings, first-strong isolates and paragraph separators in mid-line.
 * The conformance files cover the algorithm at large (conformance_test.cpp).
 */
#include "bidi/bidi.h"
#include "bidi/context.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<bidi_char> lineOf(const std::vector<uint32_t> &cps)
{
    std::vector<bidi_char> text;
    for (size_t i = 0; i < cps.size(); i++)
        text.push_back({cps[i], cps[i], static_cast<uint16_t>(i), static_cast<uint16_t>(1 + i % 2)});
    return text;
}

std::vector<uint32_t> shown(const std::vector<bidi_char> &text)
{
    std::vector<uint32_t> out;
    for (const bidi_char &c : text)
        out.push_back(c.display_cp);
    return out;
}

std::vector<uint16_t> columns(const std::vector<bidi_char> &text)
{
    std::vector<uint16_t> out;
    for (const bidi_char &c : text)
        out.push_back(c.source_col);
    return out;
}

class Bidi : public ::testing::Test {
protected:
    void TearDown() override { bidi_free_context(ctx); }

    /* Reorders the line and returns it in display order. */
    std::vector<bidi_char> reorder(const std::vector<uint32_t> &cps, int direction = 0)
    {
        std::vector<bidi_char> text = lineOf(cps);
        EXPECT_EQ(do_bidi_test(ctx, text.data(), text.size(), direction), text.size());
        return text;
    }

    /* The resolved level of the character that came from source column col. */
    int levelOf(const std::vector<bidi_char> &text, uint16_t col) const
    {
        for (size_t k = 0; k < text.size(); k++) {
            if (text[k].source_col == col)
                return ctx->level_store[k];
        }
        return -1;
    }

    BidiContext *ctx = bidi_new_context();
};

TEST_F(Bidi, LeftToRightTextIsUntouched)
{
    const std::vector<uint32_t> cps = {'l', 's', ' ', '-', 'l', ' ', '4', '2', '(', ')', '\t'};
    std::vector<bidi_char> text = lineOf(cps);
    do_bidi(ctx, text.data(), text.size());
    EXPECT_EQ(shown(text), cps);
    EXPECT_EQ(columns(text), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    do_bidi(ctx, nullptr, 0); // an empty line is no work at all
}

TEST_F(Bidi, HebrewWithDigits)
{
    const std::vector<bidi_char> text = reorder({0x05D0, 0x05D1, 0x05D2, ' ', '1', '2'});
    EXPECT_EQ(shown(text), (std::vector<uint32_t>{'1', '2', ' ', 0x05D2, 0x05D1, 0x05D0}));
    EXPECT_EQ(ctx->paragraph_level, 1);
    EXPECT_EQ(levelOf(text, 4), 2);
    // The records travel whole: each keeps its stored character and cell count.
    for (const bidi_char &c : text) {
        EXPECT_EQ(c.stored_cp, c.display_cp);
        EXPECT_EQ(c.cells, 1 + c.source_col % 2);
    }
}

TEST_F(Bidi, BracketsFollowTheTextInsideAndAreMirrored)
{
    const std::vector<bidi_char> text = reorder({'a', ' ', 0x05D0, '(', 0x05D1, ')', ' ', 'b'});
    EXPECT_EQ(shown(text), (std::vector<uint32_t>{'a', ' ', '(', 0x05D1, ')', 0x05D0, ' ', 'b'}));
    EXPECT_EQ(columns(text), (std::vector<uint16_t>{0, 1, 5, 4, 3, 2, 6, 7}));
    EXPECT_EQ(text[2].stored_cp, static_cast<uint32_t>(')'));
    EXPECT_EQ(ctx->paragraph_level, 0);
}

TEST_F(Bidi, OverrideReversesLatinLetters)
{
    const std::vector<bidi_char> text = reorder({0x202E, 'a', 'b', 'c'});
    EXPECT_EQ(shown(text), (std::vector<uint32_t>{0x202E, 'c', 'b', 'a'}));
    EXPECT_EQ(levelOf(text, 0), 0); // the override itself stays at the paragraph level
    EXPECT_EQ(levelOf(text, 1), 1);
}

TEST_F(Bidi, EmbeddingsBeyondTheDeepestLevelAreCountedAndIgnored)
{
    std::vector<uint32_t> cps(130, 0x202B);
    cps.push_back(0x05D0);
    cps.push_back(0x202C); // pops one of the uncounted 67 only
    cps.push_back(0x05D1);
    const std::vector<bidi_char> text = reorder(cps, 1);
    EXPECT_EQ(levelOf(text, 130), 125);
    EXPECT_EQ(levelOf(text, 132), 125);
    EXPECT_EQ(ctx->overflow_embeddings, 66u);
    EXPECT_EQ(ctx->ds_sp, 64u); // the paragraph entry and 63 embeddings: 1, 3, ..., 125
}

TEST_F(Bidi, FirstStrongIsolateWithHebrewActsAsRightToLeftIsolate)
{
    for (uint32_t initiator : {0x2068u, 0x2067u}) { // FSI, then RLI for comparison
        const std::vector<bidi_char> text = reorder({'a', initiator, 0x05D0, 0x05D1, 0x2069, 'b'}, 1);
        EXPECT_EQ(columns(text), (std::vector<uint16_t>{0, 1, 3, 2, 4, 5})) << initiator;
        EXPECT_EQ(levelOf(text, 2), 1) << initiator;
        EXPECT_EQ(levelOf(text, 1), 0) << initiator;
    }
    // With Latin first it isolates left to right.
    const std::vector<bidi_char> text = reorder({0x05D0, 0x2068, 'x', 0x05D1, 0x2069}, 1);
    EXPECT_EQ(levelOf(text, 2), 2);
    EXPECT_EQ(levelOf(text, 3), 3);
}

/* A paragraph separator anywhere in the line (the SCO character set shows 0x1C..0x1E as
 * such) ends a paragraph: each part gets its own direction and the embeddings end there. */
TEST_F(Bidi, ParagraphSeparatorsInMidLine)
{
    struct Case {
        std::vector<uint32_t> cps;
        int direction;
        std::vector<uint16_t> order;
        std::vector<int> levels; // by source column; -1 where a part is handed back untouched
    };
    const std::vector<Case> cases = {
        // Right-to-left first part, left-to-right second part.
        {{0x05D0, 0x05D1, 0x001C, 'a', 'b'}, 0, {2, 1, 0, 3, 4}, {1, 1, 1, -1, -1}},
        {{'a', 0x001D, 0x05D0, 0x05D1}, 0, {0, 1, 3, 2}, {-1, -1, 1, 1}},
        // The embedding opened before the separator does not reach past it.
        {{0x202B, 'a', 0x2029, 'b', 0x05D0}, 1, {0, 1, 2, 3, 4}, {0, 2, 0, 0, 1}},
        // An isolate is not matched across it.
        {{0x2067, 'a', 0x001E, 0x2069, 'b'}, 1, {0, 1, 2, 3, 4}, {0, 2, 0, -1, -1}},
        // Separators back to back, and one at the very start.
        {{0x001C, 0x001C, 0x05D0, 0x001E, 0x001E}, -1, {0, 1, 3, 2, 4}, {1, 1, 1, 1, 1}},
    };
    for (const Case &c : cases) {
        const std::vector<bidi_char> text = reorder(c.cps, c.direction);
        EXPECT_EQ(columns(text), c.order) << testing::PrintToString(c.cps);
        for (size_t col = 0; col < c.levels.size(); col++) {
            if (c.levels[col] >= 0) {
                EXPECT_EQ(levelOf(text, static_cast<uint16_t>(col)), c.levels[col])
                    << testing::PrintToString(c.cps) << " column " << col;
            }
        }
    }
}

TEST_F(Bidi, ForcedDirections)
{
    const std::vector<uint32_t> mixed = {'a', ' ', 0x05D0};
    EXPECT_EQ(columns(reorder(mixed, -1)), (std::vector<uint16_t>{2, 1, 0}));
    EXPECT_EQ(ctx->paragraph_level, 1);
    EXPECT_EQ(columns(reorder(mixed, 0)), (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(ctx->paragraph_level, 0);
    const std::vector<uint32_t> hebrew = {0x05D0, ' ', 0x05D1};
    EXPECT_EQ(columns(reorder(hebrew, 1)), (std::vector<uint16_t>{2, 1, 0}));
    EXPECT_EQ(ctx->paragraph_level, 0);
    EXPECT_EQ(levelOf(reorder(hebrew, 1), 1), 1); // the space between takes their direction
}

TEST(BidiTypes, LookupAndActiveTypes)
{
    using enum bidi_type;
    const std::pair<uint32_t, bidi_type> cases[] = {
        {'a', L},      {0x05D0, R},    {0x0627, AL}, {'5', EN}, {0x0660, AN}, {0x0300, NSM},
        {0x00AD, BN},  {0x2029, B},    {0x001C, B},  {'\t', S}, {' ', WS},    {'!', ON},
        {0x2068, FSI}, {0x10FFFF, ON}, {0x05FF, ON}, // unassigned in the Hebrew block, whose derived default is R
        {0xFDD0, ON}, // a noncharacter, derived default BN
        {0x0897, NSM}, // new in 16.0
        {0x10D40, AN}, // new in 16.0 (Garay)
        {0xE0001, BN}, {0x20000, L}, // inside a First/Last range
    };
    for (const auto &[cp, type] : cases)
        EXPECT_EQ(bidi_getType(cp), type) << std::hex << "U+" << cp;

    for (uint32_t cp : {0x202Au, 0x202Du, 0x05D0u, 0x0627u, 0x202Bu, 0x202Eu, 0x2067u, 0x202Cu, 0x0660u})
        EXPECT_TRUE(is_rtl(cp)) << std::hex << "U+" << cp;
    for (uint32_t cp : {uint32_t{'a'}, uint32_t{'1'}, 0x2066u, 0x2068u, 0x2069u, 0x0300u, 0x2029u})
        EXPECT_FALSE(is_rtl(cp)) << std::hex << "U+" << cp;
}

} // namespace
