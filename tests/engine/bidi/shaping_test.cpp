/*
 * Arabic shaping of lines in display order: the joining forms of dual- and right-joining
 * letters, the join-causing tatweel, lam-alef ligatures, and records that pass unchanged.
 */
#include "bidi/bidi.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ShapeCase {
    std::vector<uint32_t> in, out;
};

TEST(Shaping, JoiningForms)
{
    const std::vector<ShapeCase> cases = {
        {{0x0628}, {0xFE8F}}, // beh alone: isolated
        {{0x0628, 0x0628}, {0xFE90, 0xFE91}}, // index 0 joins right only
        {{0x0628, 0x0628, 0x0628}, {0xFE90, 0xFE92, 0xFE91}}, // the middle one both ways
        {{0x0627}, {0xFE8D}}, // alef alone
        {{0x0627, 0x0628}, {0xFE8E, 0xFE91}}, // alef joins the beh before it
        {{0x0628, 0x0627}, {0xFE8F, 0xFE8D}}, // but never the letter after
        {{0x0628, 0x0640}, {0xFE90, 0x0640}}, // tatweel causes joining
        {{0x0640, 0x0628, 0x0640}, {0x0640, 0xFE92, 0x0640}},
        {{0x0628, ' ', 0x0628}, {0xFE8F, ' ', 0xFE8F}}, // a space breaks the join
        {{0x0628, 0x0621, 0x0628}, {0xFE8F, 0x0621, 0xFE8F}}, // so does hamza, which has no forms
        {{0x06D2, 0x06CC}, {0xFBAF, 0xFBFE}}, // letters outside the basic block
        {{0x06CC, 0x06D2}, {0xFBFC, 0xFBAE}},
        {{'a', 0x05D0, '1'}, {'a', 0x05D0, '1'}},
    };
    for (const ShapeCase &c : cases) {
        std::vector<bidi_char> from, to(c.in.size());
        for (size_t i = 0; i < c.in.size(); i++)
            from.push_back({c.in[i] + 1, c.in[i], static_cast<uint16_t>(7 + i), 1});
        EXPECT_EQ(do_shape(from.data(), to.data(), from.size()), 1);
        for (size_t i = 0; i < c.in.size(); i++) {
            EXPECT_EQ(to[i].display_cp, c.out[i]) << testing::PrintToString(c.in) << " at " << i;
            EXPECT_EQ(to[i].stored_cp, c.in[i] + 1); // everything else is copied
            EXPECT_EQ(to[i].source_col, 7 + i);
        }
    }
}

TEST(Shaping, LamAlefLigatures)
{
    const std::vector<ShapeCase> cases = {
        {{0x0627, 0x0644}, {' ', 0xFEFB}},
        {{0x0622, 0x0644}, {' ', 0xFEF5}},
        {{0x0623, 0x0644}, {' ', 0xFEF7}},
        {{0x0625, 0x0644}, {' ', 0xFEF9}},
        {{0x0627, 0x0644, 0x0628}, {' ', 0xFEFC, 0xFE91}}, // joined to the letter before
        {{0x0625, 0x0644, 0x0640}, {' ', 0xFEFA, 0x0640}},
        {{0x0628, 0x0644}, {0xFE90, 0xFEDF}}, // lam with another letter
        {{0x0644, 0x0627}, {0xFEDD, 0xFE8D}}, // alef before lam, logically
    };
    for (const ShapeCase &c : cases) {
        std::vector<bidi_char> from, to(c.in.size());
        for (size_t i = 0; i < c.in.size(); i++)
            from.push_back({c.in[i], c.in[i], static_cast<uint16_t>(i), 1});
        do_shape(from.data(), to.data(), from.size());
        for (size_t i = 0; i < c.in.size(); i++)
            EXPECT_EQ(to[i].display_cp, c.out[i]) << testing::PrintToString(c.in) << " at " << i;
    }
}

} // namespace
