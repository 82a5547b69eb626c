#include "base/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(Memory, MallocOfZeroGivesAUsableBlock)
{
    void *p = safemalloc(0, 8, 0);
    ASSERT_NE(p, nullptr);
    static_cast<char *>(p)[0] = 'x';
    sfree(p);
}

TEST(MemoryDeathTest, OverflowingRequestsAreOutOfMemory)
{
    EXPECT_DEATH(safemalloc(SIZE_MAX / 2, 4, 0), "Out of memory");
    EXPECT_DEATH(safemalloc(SIZE_MAX, 1, 1), "Out of memory");
    EXPECT_DEATH(saferealloc(nullptr, 0x80000000u, 1), "Out of memory");
}

TEST(Memory, GrowArrayFollowsTheGrowthRule)
{
    struct Case {
        size_t capacity, eltsize, oldlen, extralen, expected;
    };
    const std::vector<Case> cases = {
        {0, 1, 0, 1, 256},
        {4096, 1, 4096, 1, 4352},
        {0, 1000, 0, 1, 1},
        {10, 1, 5, 1, 10}, // room already: unchanged
    };
    for (const Case &c : cases) {
        size_t capacity = c.capacity;
        void *p = c.capacity ? safemalloc(c.capacity, c.eltsize, 0) : nullptr;
        p = safegrowarray(p, &capacity, c.eltsize, c.oldlen, c.extralen, false);
        EXPECT_EQ(capacity, c.expected) << "capacity " << c.capacity << " eltsize " << c.eltsize;
        sfree(p);
    }
}

TEST(Memory, SecretGrowthKeepsTheContents)
{
    size_t capacity = 0;
    char *p = nullptr;
    sgrowarrayn_nm(p, capacity, 0, 10);
    memcpy(p, "secretdata", 10);
    sgrowarrayn_nm(p, capacity, 10, 1000);
    EXPECT_GE(capacity, 1010u);
    EXPECT_EQ(memcmp(p, "secretdata", 10), 0);
    sfree(p);
}

TEST(MemoryDeathTest, GrowArrayPreconditionsNameTheCondition)
{
    size_t capacity = 0;
    EXPECT_DEATH(safegrowarray(nullptr, &capacity, 0, 0, 1, false), "eltsize > 0");
    EXPECT_DEATH(safegrowarray(nullptr, &capacity, 1, 10, SIZE_MAX - 5, false),
                 "extralen <= maxsize - oldlen");
    capacity = SIZE_MAX;
    EXPECT_DEATH(safegrowarray(nullptr, &capacity, 2, 0, 1, false), "oldsize <= maxsize");
}

TEST(Memory, ConstantTimeCompare)
{
    std::vector<unsigned char> a(100, 7), b(100, 7);
    EXPECT_TRUE(smemeq(a.data(), b.data(), 100));
    b[99] = 8;
    EXPECT_FALSE(smemeq(a.data(), b.data(), 100));
    EXPECT_TRUE(smemeq(a.data(), b.data(), 0));
}

TEST(Memory, WipeZeroesAndToleratesNull)
{
    char buf[16];
    memset(buf, 'A', sizeof buf);
    smemclr(buf, sizeof buf);
    for (char c : buf)
        EXPECT_EQ(c, 0);
    smemclr(nullptr, 5);
    burnstr(nullptr);
    burnwcs(nullptr);
}
