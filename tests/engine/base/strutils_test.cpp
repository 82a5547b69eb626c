// String copies, concatenation, formatting of long texts and the prefix and suffix tests.
#include "base/strutils.h"

#include "base/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string take(char *s)
{
    std::string out(s);
    sfree(s);
    return out;
}

char *formatAt(char *buf, size_t oldlen, size_t *size, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    buf = dupvprintf_inner(buf, oldlen, size, fmt, ap);
    va_end(ap);
    return buf;
}

} // namespace

TEST(StrUtils, CopiesAndConcatenation)
{
    EXPECT_EQ(dupstr(nullptr), nullptr);
    EXPECT_EQ(take(dupstr("abc")), "abc");
    EXPECT_EQ(take(dupcat("only")), "only");
    EXPECT_EQ(take(dupcat("a", "", "bc", "d")), "abcd");
}

TEST(StrUtils, FormattingHasNoLengthLimit)
{
    const std::string big(10000, 'x');
    EXPECT_EQ(take(dupprintf("%s", big.c_str())), big);
    EXPECT_EQ(take(dupprintf("%d:%s", 7, "")), "7:");
    EXPECT_EQ(take(dupprintf("%s", "")), "");
}

TEST(StrUtils, FormattingInnerAppendsAtTheOffset)
{
    size_t size = 0;
    char *buf = nullptr;
    sgrowarrayn(buf, size, 0, 3);
    memcpy(buf, "abc", 3);
    buf = formatAt(buf, 3, &size, "%s", std::string(1500, 'y').c_str());
    EXPECT_EQ(std::string(buf), "abc" + std::string(1500, 'y'));
    EXPECT_GT(size, 1503u);
    sfree(buf);
}

TEST(StrUtils, PrefixSuffixAndSanitiser)
{
    EXPECT_TRUE(strstartswith("abcdef", "abc"));
    EXPECT_TRUE(strstartswith("abc", ""));
    EXPECT_FALSE(strstartswith("ab", "abc"));
    EXPECT_TRUE(strendswith("abcdef", "def"));
    EXPECT_TRUE(strendswith("abc", ""));
    EXPECT_FALSE(strendswith("ef", "def"));
    EXPECT_FALSE(strendswith("abcdef", "abc"));
    EXPECT_EQ(filename_char_sanitise('/'), '.');
    EXPECT_EQ(filename_char_sanitise('a'), 'a');
    EXPECT_EQ(filename_char_sanitise('\\'), '\\');
}
