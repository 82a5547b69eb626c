/*
 * Character widths: spot values in both variants, the lookup tables against the interval
 * search for every code point, string widths, the shape of the generated tables, and a rerun
 * of the generator that must reproduce the committed tables exactly.
 */
#include "text/wcwidth.h"
#include "text/width_tables.h"

#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "../support/generator_check.h"

namespace {

struct WidthCase {
    uint32_t cp;
    int width, cjk_width;
};

TEST(Wcwidth, SpotValues)
{
    const std::vector<WidthCase> cases = {
        {0x0000, 0, 0},
        {0x0041, 1, 1},
        {0x0007, -1, -1},
        {0x001F, -1, -1},
        {0x007F, -1, -1},
        {0x0085, -1, -1},
        {0x009F, -1, -1},
        {0x00A0, 1, 1},
        {0x00A1, 1, 2},
        {0x00AD, 1, 2},
        {0x00E9, 1, 2},
        {0x0300, 0, 2},
        {0x036F, 0, 2},
        {0x0301, 0, 2},
        {0x200B, 0, 0},
        {0x1160, 0, 0},
        {0x11FF, 0, 0},
        {0x1100, 2, 2},
        {0x115F, 2, 2},
        {0x4E00, 2, 2},
        {0xAC00, 2, 2},
        {0x1F600, 2, 2},
        {0x20000, 2, 2},
        {0xFE0F, 0, 2},
        {0xFEFF, 0, 0},
        {0xE0001, 0, 0},
        {0xE01EF, 0, 2},
        {0xE01F0, 1, 1},
        {0x3FFFD, 2, 2},
        {0x3FFFE, 1, 1},
        {0x100000, 1, 2},
        {0x10FFFD, 1, 2},
        {0x10FFFE, 1, 1},
        {0x110000, 1, 1},
        // Unassigned code points inside the ideograph blocks default to wide.
        {0x4DBF, 2, 2},
        {0x9FFF, 2, 2},
        {0xFAFF, 2, 2},
        {0x2FFFD, 2, 2},
    };
    for (const WidthCase &c : cases) {
        EXPECT_EQ(wcwidth(c.cp), c.width) << std::hex << "U+" << c.cp;
        EXPECT_EQ(wcwidth_cjk(c.cp), c.cjk_width) << std::hex << "U+" << c.cp << " (cjk)";
    }
}

TEST(Wcwidth, TheTablesAnswerAsTheIntervalSearchForEveryCodePoint)
{
    uint32_t first_wrong = 0, wrong = 0;
    for (uint32_t cp = 0; cp <= 0x110000; cp++)
        if (wcwidth(cp) != wcwidth_by_intervals(cp) || wcwidth_cjk(cp) != wcwidth_cjk_by_intervals(cp))
            first_wrong = wrong++ ? first_wrong : cp;
    EXPECT_EQ(wrong, 0u) << "the first at U+" << std::hex << first_wrong;
}

TEST(Wcwidth, StringWidths)
{
    const uint32_t mixed[] = {0x4E00, 0x0301, 0x0041, 0};
    EXPECT_EQ(wcswidth(mixed, 3), 3);
    EXPECT_EQ(wcswidth(mixed, 1), 2);
    EXPECT_EQ(wcswidth(mixed, 100), 3); // stops at the terminating 0
    EXPECT_EQ(wcswidth_cjk(mixed, 3), 5);

    const uint32_t with_control[] = {0x0041, 0x0007, 0x0041, 0};
    EXPECT_EQ(wcswidth(with_control, 3), -1);
    EXPECT_EQ(wcswidth(with_control, 1), 1);
    EXPECT_EQ(wcswidth_cjk(with_control, 3), -1);

    const uint32_t after_nul[] = {0x0041, 0, 0x0007};
    EXPECT_EQ(wcswidth(after_nul, 3), 1);
}

void expectSortedAndDisjoint(const char *name, std::span<const width_interval> table)
{
    for (size_t i = 0; i < table.size(); i++) {
        EXPECT_LE(table[i].first, table[i].last) << name << " interval " << i;
        if (i > 0) { // adjacent intervals would have been joined
            EXPECT_GT(table[i].first, table[i - 1].last + 1) << name << " interval " << i;
        }
    }
}

TEST(WidthTables, HaveTheUnicode16Shapes)
{
    EXPECT_EQ(std::size(zero_width_table), 368u);
    EXPECT_EQ(std::size(wide_table), 122u);
    EXPECT_EQ(std::size(ambiguous_table), 179u);
    expectSortedAndDisjoint("zero-width", zero_width_table);
    expectSortedAndDisjoint("wide", wide_table);
    expectSortedAndDisjoint("ambiguous", ambiguous_table);

    EXPECT_EQ(zero_width_table[0].first, 0x0300u);
    EXPECT_EQ(zero_width_table[0].last, 0x036Fu);
    EXPECT_EQ(std::end(zero_width_table)[-1].first, 0xE0100u);
    EXPECT_EQ(std::end(zero_width_table)[-1].last, 0xE01EFu);
    EXPECT_EQ(wide_table[0].first, 0x1100u);
    EXPECT_EQ(wide_table[0].last, 0x115Fu);
    EXPECT_EQ(std::end(wide_table)[-1].first, 0x30000u);
    EXPECT_EQ(std::end(wide_table)[-1].last, 0x3FFFDu);
    EXPECT_EQ(ambiguous_table[0].first, 0x00A1u);
    EXPECT_EQ(std::end(ambiguous_table)[-1].first, 0x100000u);
    EXPECT_EQ(std::end(ambiguous_table)[-1].last, 0x10FFFDu);
}

TEST(WidthTables, GeneratorReproducesTheCommittedTables)
{
    expectGeneratorReproduces("gen_width_tables.py", "engine/src/text/width_tables.h");
}

} // namespace
