// strbuf growth, shrinking, chomping, agent-query framing and formatted appends.
#include "base/strbuf.h"

#include "base/memory.h"

#include <gtest/gtest.h>

#include <string>

TEST(Strbuf, StartsEmptyAndKeepsItsTerminatorWhileGrowing)
{
    strbuf *sb = strbuf_new();
    EXPECT_EQ(sb->len, 0u);
    EXPECT_STREQ(sb->text, "");
    std::string expected;
    for (int i = 0; i < 600; i++) {
        const char c = static_cast<char>('a' + i % 26);
        put_byte(sb, static_cast<unsigned char>(c));
        expected += c;
        ASSERT_EQ(sb->text[sb->len], '\0');
    }
    EXPECT_EQ(std::string(sb->text, sb->len), expected);
    EXPECT_EQ(static_cast<void *>(sb->bytes), static_cast<void *>(sb->text));
    strbuf_free(sb);
}

TEST(Strbuf, NoMoveBuffersKeepTheirContentsAcrossGrowth)
{
    strbuf *sb = strbuf_dup_nm(PTRLEN_LITERAL("secret"));
    for (int i = 0; i < 5000; i++)
        put_byte(sb, 'x');
    EXPECT_EQ(sb->len, 5006u);
    EXPECT_EQ(std::string(sb->text, 6), "secret");
    strbuf_free(sb);
}

TEST(Strbuf, AppendShrinkAndChomp)
{
    strbuf *sb = strbuf_new();
    EXPECT_FALSE(strbuf_chomp(sb, '\n'));
    put_datapl(sb, PTRLEN_LITERAL("ab\n"));
    EXPECT_FALSE(strbuf_chomp(sb, 'x'));
    EXPECT_TRUE(strbuf_chomp(sb, '\n'));
    EXPECT_EQ(std::string(sb->text), "ab");

    char *room = static_cast<char *>(strbuf_append(sb, 3));
    room[0] = 'c', room[1] = 'd', room[2] = 'e';
    EXPECT_STREQ(sb->text, "abcde");
    strbuf_shrink_by(sb, 2);
    EXPECT_STREQ(sb->text, "abc");
    strbuf_shrink_to(sb, 1);
    EXPECT_STREQ(sb->text, "a");

    char *s = strbuf_to_str(sb);
    EXPECT_STREQ(s, "a");
    sfree(s);
}

TEST(Strbuf, FormattedWritesAppendInPlace)
{
    strbuf *sb = strbuf_new();
    put_padding(sb, 1000, '-');
    const std::string tail(800, 'q');
    put_fmt(sb, "%s!", tail.c_str());
    EXPECT_EQ(sb->len, 1801u);
    EXPECT_EQ(std::string(sb->text + 1000), tail + "!");
    strbuf_free(sb);
}

TEST(Strbuf, AgentQueryFraming)
{
    strbuf *sb = strbuf_new_for_agent_query();
    EXPECT_EQ(sb->len, 4u);
    put_data(sb, "xyz", 3);
    strbuf_finalise_agent_query(sb);
    EXPECT_EQ(std::string(sb->text, sb->len), std::string("\0\0\0\x03"
                                                          "xyz",
                                                          7));
    strbuf_free(sb);
}

TEST(StrbufDeathTest, PreconditionsNameTheCondition)
{
    strbuf *sb = strbuf_dup(PTRLEN_LITERAL("ab"));
    EXPECT_DEATH(strbuf_shrink_to(sb, 3), "new_len <= buf->len");
    EXPECT_DEATH(strbuf_shrink_by(sb, 3), "amount_to_remove <= buf->len");
    strbuf *query = strbuf_new_for_agent_query();
    EXPECT_DEATH(strbuf_finalise_agent_query(query), "buf->visible.len >= 5");
    strbuf_free(query);
    strbuf_free(sb);
}
