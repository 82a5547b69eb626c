/*
 * The display filters for text from helpers and the remote side, and the UTF-8 checks under them.
 */
#include "kit/text/display_text.h"
#include "kit/text/unicode_text.h"

#include <gtest/gtest.h>

using namespace kit;

TEST(DisplayText, SafeSSHDisplayTextKeepsTabAndLineFeedOnly)
{
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        {"a\tb\nc", "a\tb\nc"},
        {"a\rb", "ab"},
        {"\u202Eright\u2067left\u202A", "rightleft"},
        {"nel\u0085 zw\u200B soft\u00AD bom\uFEFF", "nel zw soft bom"},
        {"esc\x1b[0m nul", "esc[0m nul"},
        {"line\u2028para\u2029", "line\u2028para\u2029"}, // separators are no controls
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(safeSSHDisplayText(c.in), c.out) << c.in;
    EXPECT_EQ(safeSSHDisplayText(std::string("a\0b", 3)), "ab");
}

TEST(DisplayText, TheSingleLineFormDropsTabAndLineFeedToo)
{
    EXPECT_EQ(singleLineDisplayText("a\tb\nc\u202Ed", 3), "abc");
}

TEST(UnicodeText, WellFormedUtf8)
{
    for (const char *good : {"", "abc", "\u00E9", "\u20AC", "\U0001F600", "\U0010FFFF"})
        EXPECT_TRUE(text::isWellFormedUtf8(good)) << good;
    for (const char *bad : {"\x80", "\xC3\x28", "\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80",
                            "\xF4\x90\x80\x80", "\xE2\x82", "\xFF", "a\xC3"})
        EXPECT_FALSE(text::isWellFormedUtf8(bad)) << bad;
    EXPECT_EQ(text::utf8(text::scalars("a\u00E9\u20AC\U0001F600")), "a\u00E9\u20AC\U0001F600");
}
