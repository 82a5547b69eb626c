// bufchain block layout (tail space filled first, blocks of at least 512 bytes), fetching,
// consuming and the fatal precondition on over-long reads.
#include "base/bufchain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string pattern(size_t n, size_t offset = 0)
{
    std::string s;
    for (size_t i = 0; i < n; i++)
        s += static_cast<char>('A' + (i + offset) % 23);
    return s;
}

std::string drain(bufchain *ch)
{
    std::string out;
    while (bufchain_size(ch)) {
        ptrlen pl = bufchain_prefix(ch);
        out.append(static_cast<const char *>(pl.ptr), pl.len);
        bufchain_consume(ch, pl.len);
    }
    return out;
}

} // namespace

TEST(Bufchain, SmallAdditionsShareOneBlockBeforeANewOneIsMade)
{
    bufchain ch;
    bufchain_init(&ch);
    const std::string data = pattern(610);
    bufchain_add(&ch, data.data(), 10);
    EXPECT_EQ(bufchain_prefix(&ch).len, 10u);
    bufchain_add(&ch, data.data() + 10, 600);
    EXPECT_EQ(bufchain_size(&ch), 610u);

    // The first block is a 512-byte allocation: its data area is filled before a second one.
    const size_t first = bufchain_prefix(&ch).len;
    EXPECT_GT(first, 400u);
    EXPECT_LT(first, 512u);
    bufchain_consume(&ch, first);
    EXPECT_EQ(bufchain_prefix(&ch).len, 610u - first);
    bufchain_clear(&ch);
    EXPECT_EQ(bufchain_size(&ch), 0u);
}

TEST(Bufchain, ALargeAdditionGetsOneBlock)
{
    bufchain ch;
    bufchain_init(&ch);
    const std::string data = pattern(1000);
    bufchain_add(&ch, data.data(), data.size());
    EXPECT_EQ(bufchain_prefix(&ch).len, 1000u);
    bufchain_add(&ch, "x", 1); // the block was just large enough: this starts another
    EXPECT_EQ(bufchain_prefix(&ch).len, 1000u);
    EXPECT_EQ(drain(&ch), data + "x");
}

TEST(Bufchain, FetchConsumeAndTheirVariants)
{
    bufchain ch;
    bufchain_init(&ch);
    std::string all;
    for (size_t n : {1u, 300u, 511u, 2000u, 7u}) {
        const std::string piece = pattern(n, all.size());
        bufchain_add(&ch, piece.data(), piece.size());
        all += piece;
    }
    bufchain_add(&ch, "ignored", 0);
    ASSERT_EQ(bufchain_size(&ch), all.size());

    std::vector<char> buf(all.size());
    bufchain_fetch(&ch, buf.data(), all.size());
    EXPECT_EQ(std::string(buf.data(), buf.size()), all);
    EXPECT_EQ(bufchain_size(&ch), all.size()); // fetching leaves the bytes queued

    EXPECT_FALSE(bufchain_try_fetch(&ch, buf.data(), all.size() + 1));
    EXPECT_TRUE(bufchain_try_fetch(&ch, buf.data(), 0));
    EXPECT_FALSE(bufchain_try_consume(&ch, all.size() + 1));

    bufchain_fetch_consume(&ch, buf.data(), 700);
    EXPECT_EQ(std::string(buf.data(), 700), all.substr(0, 700));
    EXPECT_TRUE(bufchain_try_fetch_consume(&ch, buf.data(), 100));
    EXPECT_EQ(std::string(buf.data(), 100), all.substr(700, 100));
    EXPECT_TRUE(bufchain_try_consume(&ch, 100));

    const size_t rest = all.size() - 900;
    EXPECT_EQ(bufchain_fetch_consume_up_to(&ch, buf.data(), all.size()), rest);
    EXPECT_EQ(std::string(buf.data(), rest), all.substr(900));
    EXPECT_EQ(bufchain_size(&ch), 0u);
    EXPECT_EQ(bufchain_prefix(&ch).len, 0u);
    bufchain_add(&ch, "again", 5); // a chain emptied by consuming is still usable
    EXPECT_EQ(drain(&ch), "again");
}

namespace {
int notifications;
void countNotification(IdempotentCallback *) { notifications++; }
} // namespace

TEST(Bufchain, HookIsToldOncePerNonEmptyAddition)
{
    bufchain ch;
    bufchain_init(&ch);
    int handle;
    bufchain_set_callback_inner(&ch, countNotification, reinterpret_cast<IdempotentCallback *>(&handle));
    notifications = 0;
    bufchain_add(&ch, pattern(3000).data(), 3000);
    bufchain_add(&ch, "", 0);
    EXPECT_EQ(notifications, 1);
    bufchain_clear(&ch);
}

TEST(BufchainDeathTest, OverlongReadsAreFatal)
{
    bufchain ch;
    bufchain_init(&ch);
    bufchain_add(&ch, "abc", 3);
    char buf[4];
    EXPECT_DEATH(bufchain_fetch(&ch, buf, 4), "ch->buffersize >= len");
    EXPECT_DEATH(bufchain_consume(&ch, 4), "ch->buffersize >= len");

    // A handle installed without a queueing function meets the initial one.
    int handle;
    ch.ic = reinterpret_cast<IdempotentCallback *>(&handle);
    EXPECT_DEATH(bufchain_add(&ch, "x", 1), "bufchain callback used while uninitialised");
    bufchain_clear(&ch);
}
