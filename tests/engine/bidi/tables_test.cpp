/*
 * The generated bidirectional tables: their Unicode 16.0 sizes and order, the bracket
 * equivalents and mirror symmetry the algorithm relies on, the lookups over them, and a rerun
 * of the generator that must reproduce the committed header exactly.
 */
#include "bidi/bidi_data.h"
#include "bidi/bidi_tables.h"

#include <gtest/gtest.h>

#include "../support/generator_check.h"

namespace {

TEST(BidiTables, HaveTheUnicode16Shapes)
{
    EXPECT_EQ(std::size(bidi_type_table), 1371u);
    EXPECT_EQ(std::size(bidi_bracket_table), 128u);
    EXPECT_EQ(std::size(bidi_mirror_table), 428u);

    for (size_t i = 0; i < std::size(bidi_type_table); i++) {
        const bidi_type_range &r = bidi_type_table[i];
        EXPECT_LE(r.first, r.last) << i;
        EXPECT_NE(r.type, bidi_type::ON) << i;
        if (i > 0) {
            const bidi_type_range &p = bidi_type_table[i - 1];
            EXPECT_GT(r.first, p.last) << i;
            // Touching ranges of one type would have been one range.
            if (r.first == p.last + 1) {
                EXPECT_NE(r.type, p.type) << i;
            }
        }
    }
    for (size_t i = 1; i < std::size(bidi_bracket_table); i++)
        EXPECT_GT(bidi_bracket_table[i].cp, bidi_bracket_table[i - 1].cp) << i;
    for (size_t i = 1; i < std::size(bidi_mirror_table); i++)
        EXPECT_GT(bidi_mirror_table[i].cp, bidi_mirror_table[i - 1].cp) << i;
}

TEST(BidiTables, BracketsPairUpAndOnlyTheAngleBracketsHaveEquivalents)
{
    size_t opening = 0, with_equivalent = 0;
    for (const bidi_bracket &b : bidi_bracket_table) {
        const bidi_bracket *other = bidi_find_bracket(b.paired);
        ASSERT_NE(other, nullptr) << std::hex << b.cp;
        EXPECT_EQ(other->paired, b.cp);
        EXPECT_NE(other->kind, b.kind);
        opening += b.kind == bracket_kind::open;
        with_equivalent += b.equivalent != 0;
    }
    EXPECT_EQ(opening, 64u);
    EXPECT_EQ(with_equivalent, 4u);
    EXPECT_EQ(bidi_find_bracket(0x2329)->equivalent, 0x3008u);
    EXPECT_EQ(bidi_find_bracket(0x3009)->equivalent, 0x232Au);
    EXPECT_EQ(bidi_find_bracket('a'), nullptr);
}

TEST(BidiTables, MirrorsAreListedBothWays)
{
    for (const bidi_mirror &m : bidi_mirror_table)
        EXPECT_EQ(bidi_mirrored(m.mirrored), m.cp) << std::hex << m.cp;
    EXPECT_EQ(bidi_mirrored('('), static_cast<uint32_t>(')'));
    EXPECT_EQ(bidi_mirrored(0x2264), 0x2265u);
    EXPECT_EQ(bidi_mirrored('a'), static_cast<uint32_t>('a'));
}

TEST(BidiTables, GeneratorReproducesTheCommittedTables)
{
    expectGeneratorReproduces("gen_bidi_tables.py", "engine/src/bidi/bidi_tables.h");
}

} // namespace
