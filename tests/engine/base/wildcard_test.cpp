// The wildcard matcher: a table of patterns and targets with results and error codes, the
// error texts, and unescaping.
#include "base/wildcard.h"

#include <gtest/gtest.h>

#include <string>

TEST(Wildcard, MatchTable)
{
    struct Case {
        const char *wildcard, *target;
        int expected;
    };
    const Case cases[] = {
        {"*.txt", "a.txt", 1},
        {"*.txt", ".txt", 1},
        {"*.txt", "a.txt.bak", 0},
        {"a*a", "aa", 1},
        {"a*a", "abca", 1},
        {"a*a", "a", 0},
        {"[a-c]x", "bx", 1},
        {"[c-a]x", "bx", 1},
        {"[a-c]x", "dx", 0},
        {"[^a]x", "ax", 0},
        {"[^a]x", "bx", 1},
        {"a\\*", "a*", 1},
        {"a\\*", "ab", 0},
        {"a\\*", "a*b", 0},
        {"*", "", 1},
        {"*", "anything", 1},
        {"", "", 1},
        {"", "a", 0},
        {"?", "", 0},
        {"??", "ab", 1},
        {"a?c", "abc", 1},
        {"[]", "]", 0},
        {"[]x", "x", 0},
        {"[^]", "q", 1},
        {"[\\]]", "]", 1},
        {"[a\\-z]", "-", 1},
        {"[a\\-z]", "b", 0},
        {"**a**b**", "xaybz", 1},
        {"**a**b", "xaybz", 0},
        {"*a*b", "ab", 1},
        {"*ab", "aab", 1},
        {"*aba", "ababa", 1},
        {"a*b*c", "abbbc", 1},
        {"host-*.example.*", "host-1.example.org", 1},
        {"A*", "a", 0},
        {"\xE9*", "\xE9t\xE9", 1},
        {"[\x80-\xFF]", "\xC3", 1},
        {"[a-]", "xyz", -3},
        {"[abc", "xyz", -2},
        {"xy\\", "xyz", -1},
        {"ab\\", "ab", 0},
        {"*[ab", "xyz", -2},
        {"x[a-", "xa", -2},
        {"*\\", "ab", -1},
        {"[a-]", "", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(wc_match(c.wildcard, c.target), c.expected)
            << "'" << c.wildcard << "' against '" << c.target << "'";
}

TEST(Wildcard, CountedTargetsNeedNoTerminator)
{
    const char text[] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(wc_match_pl("a*c", make_ptrlen(text, 3)), 1);
    EXPECT_EQ(wc_match_pl("a*c", make_ptrlen(text, 4)), 0);
    EXPECT_EQ(wc_match_pl("abc?", make_ptrlen(text, 3)), 0);
}

TEST(Wildcard, ErrorTexts)
{
    EXPECT_STREQ(wc_error(-1), "'\\' occurred at end of string (expected another character)");
    EXPECT_STREQ(wc_error(1), wc_error(-1));
    EXPECT_STREQ(wc_error(-2), "expected ']' to close character class");
    EXPECT_STREQ(wc_error(3), "character range was not terminated (']' just after '-')");
    EXPECT_STREQ(wc_error(0), "INTERNAL ERROR: unrecognised wildcard error number");
    EXPECT_STREQ(wc_error(-4), "INTERNAL ERROR: unrecognised wildcard error number");
}

TEST(Wildcard, Unescape)
{
    struct Case {
        const char *wildcard;
        bool literal;
        const char *text;
    };
    const Case cases[] = {
        {"a\\*b", true, "a*b"}, {"a*b", false, nullptr}, {"plain", true, "plain"},
        {"x?", false, nullptr}, {"[a]", false, nullptr}, {"a]", false, nullptr},
        {"ab\\", true, "ab"},   {"\\\\", true, "\\"},    {"", true, ""},
    };
    for (const Case &c : cases) {
        std::string out(strlen(c.wildcard) + 1, '#');
        EXPECT_EQ(wc_unescape(out.data(), c.wildcard), c.literal) << c.wildcard;
        if (c.literal) {
            EXPECT_STREQ(out.c_str(), c.text) << c.wildcard;
        }
        EXPECT_EQ(wc_unescape(nullptr, c.wildcard), c.literal) << c.wildcard;
    }
}
