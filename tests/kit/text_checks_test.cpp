/*
 * The small text rules of text_checks.h: digit runs and their value, and the absolute path rule.
 */
#include "kit/text/text_checks.h"

#include <gtest/gtest.h>

using namespace kit::text;

TEST(TextChecks, DecimalValueOfDigitRuns)
{
    EXPECT_EQ(decimalValue("0"), 0u);
    EXPECT_EQ(decimalValue("0042"), 42u);
    EXPECT_EQ(decimalValue("18446744073709551615"), UINT64_MAX);
    for (const char *bad : {"", "18446744073709551616", "+1", "-1", "1 ", " 1", "1e3", "\u0661"})
        EXPECT_EQ(decimalValue(bad), std::nullopt) << bad;
}

TEST(TextChecks, AbsolutePathRule)
{
    EXPECT_TRUE(isAbsolutePathText("/home/me/key"));
    EXPECT_TRUE(isAbsolutePathText("/" + std::string(4095, 'a')));
    EXPECT_TRUE(isAbsolutePathText("/caf\u00e9 key"));
    EXPECT_FALSE(isAbsolutePathText("/" + std::string(4096, 'a')));
    EXPECT_FALSE(isAbsolutePathText("relative/key"));
    EXPECT_FALSE(isAbsolutePathText(""));
    EXPECT_FALSE(isAbsolutePathText("/a\nb"));
    EXPECT_FALSE(isAbsolutePathText("/a\ufeffb"));
    EXPECT_TRUE(isAbsolutePathText("/abc", 4));
    EXPECT_FALSE(isAbsolutePathText("/abcd", 4));
}
