// ptrlen comparisons, prefix and suffix splitting, character-set tests and word splitting.
#include "base/ptrlen.h"

#include "base/memory.h"
#include "base_test_support.h"

#include <gtest/gtest.h>

#include <string>

TEST(Ptrlen, EqualityAndOrdering)
{
    EXPECT_TRUE(ptrlen_eq_string(PTRLEN_LITERAL("abc"), "abc"));
    EXPECT_FALSE(ptrlen_eq_string(PTRLEN_LITERAL("abc"), "ab"));
    EXPECT_TRUE(ptrlen_eq_ptrlen(make_ptrlen(nullptr, 0), PTRLEN_LITERAL("")));
    EXPECT_LT(ptrlen_strcmp(PTRLEN_LITERAL("a"), PTRLEN_LITERAL("ab")), 0);
    EXPECT_LT(ptrlen_strcmp(PTRLEN_LITERAL("ab"), PTRLEN_LITERAL("b")), 0);
    EXPECT_GT(ptrlen_strcmp(PTRLEN_LITERAL("\xFF"), PTRLEN_LITERAL("a")), 0); // unsigned bytes
    EXPECT_EQ(ptrlen_strcmp(PTRLEN_LITERAL("ab"), PTRLEN_LITERAL("ab")), 0);
}

TEST(Ptrlen, PrefixAndSuffix)
{
    ptrlen tail;
    EXPECT_TRUE(ptrlen_startswith(PTRLEN_LITERAL("key=value"), PTRLEN_LITERAL("key="), &tail));
    EXPECT_EQ(str(tail), "value");
    EXPECT_FALSE(ptrlen_startswith(PTRLEN_LITERAL("ke"), PTRLEN_LITERAL("key"), nullptr));
    EXPECT_TRUE(ptrlen_endswith(PTRLEN_LITERAL("file.lock"), PTRLEN_LITERAL(".lock"), &tail));
    EXPECT_EQ(str(tail), "file");
    EXPECT_FALSE(ptrlen_endswith(PTRLEN_LITERAL("lock"), PTRLEN_LITERAL(".lock"), nullptr));
}

TEST(Ptrlen, CharacterSets)
{
    EXPECT_TRUE(ptrlen_contains(PTRLEN_LITERAL("a b"), " \t"));
    EXPECT_FALSE(ptrlen_contains(PTRLEN_LITERAL("ab"), " \t"));
    EXPECT_FALSE(ptrlen_contains(PTRLEN_LITERAL(""), " "));
    EXPECT_FALSE(ptrlen_contains(make_ptrlen("a\0b", 3), "xyz")); // NUL is never a member
    EXPECT_TRUE(ptrlen_contains_only(PTRLEN_LITERAL("0123"), "0123456789"));
    EXPECT_FALSE(ptrlen_contains_only(PTRLEN_LITERAL("01x"), "0123456789"));
    EXPECT_TRUE(ptrlen_contains_only(PTRLEN_LITERAL(""), "0"));
}

TEST(Ptrlen, WordsAndCopies)
{
    ptrlen input = PTRLEN_LITERAL("  ab cd");
    EXPECT_EQ(str(ptrlen_get_word(&input, " ")), "ab");
    EXPECT_EQ(str(ptrlen_get_word(&input, " ")), "cd");
    EXPECT_EQ(str(ptrlen_get_word(&input, " ")), "");
    EXPECT_EQ(input.len, 0u);

    char *copy = mkstr(make_ptrlen("abcdef", 3));
    EXPECT_STREQ(copy, "abc");
    sfree(copy);
}
