// Caret notation: every accepted form with where parsing stops, and the refused forms.
#include "base/ctrlparse.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Ctrlparse, SequencesAndWhereTheyEnd)
{
    struct Case {
        const char *text;
        int byte; // -1: refused
        size_t length; // characters consumed when accepted
    };
    const Case cases[] = {
        {"^a", 1, 2},       {"^A", 1, 2},      {"^z", 26, 2},      {"^Z", 26, 2},       {"^@", 0, 2},
        {"^[", 27, 2},      {"^\\", 28, 2},    {"^]", 29, 2},      {"^^", 30, 2},       {"^_", 31, 2},
        {"^?", 127, 2},     {"^~", '^', 2},    {"^\xC1", 0x81, 2}, {"^<0x41>x", 65, 7}, {"^<65>", 65, 5},
        {"^<0101>", 65, 7}, {"^<300>", 44, 6}, {"^<0>", 0, 4},     {"^<12", -1, 0},     {"^<>", -1, 0},
        {"^<-5>", -1, 0},   {"^< 5>", -1, 0},  {"^<0x>", -1, 0},   {"^1", -1, 0},       {"^", -1, 0},
        {"a", -1, 0},       {"", -1, 0},       {"^ ", -1, 0},      {"^{", -1, 0},
    };
    for (const Case &c : cases) {
        const char *next = "untouched";
        const unsigned char got = ctrlparse(c.text, &next);
        if (c.byte < 0) {
            EXPECT_EQ(got, 0) << c.text;
            EXPECT_EQ(next, nullptr) << c.text;
        } else {
            EXPECT_EQ(got, c.byte) << c.text;
            EXPECT_EQ(next, c.text + c.length) << c.text;
        }
    }
}
