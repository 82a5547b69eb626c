// What gets wiped: a strbuf's whole block when it is freed, the old block when a no-move
// strbuf grows, and the old block when formatting enlarges any strbuf. An observer put in
// the wipe barrier copies each block smemclr has just zeroed, while it is still allocated.
#include "base/memory.h"
#include "base/strbuf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const void *watched;
size_t watched_len;
std::string seen;
int times_seen;

void *observe(void *p)
{
    if (p == watched) {
        seen.assign(static_cast<const char *>(p), watched_len);
        times_seen++;
    }
    return p;
}

class WipeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        times_seen = 0;
        seen.clear();
        wipe_barrier = observe;
    }
    void TearDown() override { wipe_barrier = no_op; }

    static void watch(const void *p, size_t len)
    {
        watched = p;
        watched_len = len;
    }
    static void expectWiped(size_t len)
    {
        EXPECT_EQ(times_seen, 1);
        EXPECT_EQ(seen, std::string(len, '\0'));
    }
};

} // namespace

TEST_F(WipeTest, FreeingAStrbufWipesItsWholeCapacity)
{
    strbuf *sb = strbuf_dup(PTRLEN_LITERAL("password"));
    watch(sb->text, 512); // the initial capacity, not just the bytes in use
    strbuf_free(sb);
    expectWiped(512);
}

TEST_F(WipeTest, NoMoveGrowthWipesTheOldBlock)
{
    strbuf *sb = strbuf_new_nm();
    put_padding(sb, 500, 'S');
    const void *old = sb->text;
    watch(old, 500);
    put_padding(sb, 100, 'S');
    ASSERT_NE(static_cast<const void *>(sb->text), old);
    expectWiped(500);
    EXPECT_EQ(std::string(sb->text, sb->len), std::string(600, 'S'));
    watch(nullptr, 0);
    strbuf_free(sb);
}

TEST_F(WipeTest, FormattingIntoAnOrdinaryStrbufStillWipesWhatItOutgrows)
{
    strbuf *sb = strbuf_new();
    put_padding(sb, 100, 'S');
    watch(sb->text, 100);
    put_fmt(sb, "%s", std::string(2000, 'f').c_str());
    expectWiped(100);
    EXPECT_EQ(sb->len, 2100u);
    watch(nullptr, 0);
    strbuf_free(sb);
}
