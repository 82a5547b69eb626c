/*
 * The scrollback's line storage: lines keep their bytes whatever order the others leave in
 * (oldest first as the scrollback evicts, newest first as a growing screen takes lines back,
 * or both while lines keep arriving), a line longer than a block is stored too, and the blocks
 * go back to the heap as they empty, also while a full scrollback keeps evicting. The heap is
 * compared within SLACK: the allocator keeps small freed pieces for reuse (the remainders of
 * aligned blocks among them), while a block kept too long costs 32 KiB and the cases pass
 * megabytes through.
 */
#include "terminal/scrollback_arena.h"
#include "terminal/compressed_line.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

/* Line i's length and bytes, so a line is checked without keeping a copy of it. */
size_t lengthOf(size_t i) { return i % 7 == 3 ? 40000 + i : 1 + i * 37 % 150; }
unsigned char byteOf(size_t i, size_t at) { return static_cast<unsigned char>(i * 131 + at * 7); }

constexpr size_t SLACK = 256 * 1024;

compressed_line *store(scrollback_arena *&arena, size_t i)
{
    static unsigned char bytes[64 * 1024]; /* no allocation of the test's own */
    const size_t len = lengthOf(i);
    for (size_t at = 0; at < len; at++)
        bytes[at] = byteOf(i, at);
    return arena_store(arena, bytes, len);
}

bool intact(const compressed_line *cline, size_t i)
{
    if (cline->len != lengthOf(i))
        return false;
    const unsigned char *data = compressed_line_data(cline);
    for (size_t at = 0; at < cline->len; at++)
        if (data[at] != byteOf(i, at))
            return false;
    return true;
}

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

enum class order { oldest_first, newest_first, from_both_ends };

struct release_case {
    const char *name;
    order how;
};

class ReleaseOrder : public ::testing::TestWithParam<release_case> {};

TEST_P(ReleaseOrder, LinesKeepTheirBytesAndTheHeapComesBack)
{
    constexpr size_t count = 3000;
    std::vector<compressed_line *> lines(count); /* lines[lo, hi) are stored */
    size_t lo = 0, hi = count;
    const size_t before = heapInUse();
    scrollback_arena *arena = nullptr;
    for (size_t i = 0; i < count; i++)
        lines[i] = store(arena, i);
    for (size_t step = 0; lo < hi; step++) {
        const bool oldest = GetParam().how == order::oldest_first ||
                            (GetParam().how == order::from_both_ends && step % 2 == 0);
        const size_t i = oldest ? lo++ : --hi;
        ASSERT_TRUE(intact(lines[i], i)) << "line " << i;
        arena_release(arena, lines[i]);
        // A line stored now takes room the released ones left, without touching the others.
        if (step % 500 == 0) {
            const size_t n = count + step;
            compressed_line *fresh = store(arena, n);
            ASSERT_TRUE(intact(fresh, n));
            arena_release(arena, fresh);
        }
    }
    arena_free(arena);
    EXPECT_EQ(arena, nullptr);
    EXPECT_LE(heapInUse(), before + SLACK);
}

INSTANTIATE_TEST_SUITE_P(Arena, ReleaseOrder,
                         ::testing::Values(release_case{"OldestFirst", order::oldest_first},
                                           release_case{"NewestFirst", order::newest_first},
                                           release_case{"FromBothEnds", order::from_both_ends}),
                         [](const auto &info) { return std::string(info.param.name); });

/* A full scrollback: each new line evicts the oldest, and blocks go as they empty, so the heap
 * holds the kept lines and about a block more, however many lines went through. */
TEST(Arena, AFullScrollbackHoldsOnlyItsKeptLines)
{
    constexpr size_t kept = 2000, through = 60000;
    std::vector<compressed_line *> ring(kept);
    const size_t before = heapInUse();
    scrollback_arena *arena = nullptr;
    const unsigned char line[60] = {};
    size_t peak = 0;
    for (size_t i = 0; i < through; i++) {
        if (i >= kept)
            arena_release(arena, ring[i % kept]);
        ring[i % kept] = arena_store(arena, line, sizeof line);
        peak = std::max(peak, heapInUse() - before);
    }
    EXPECT_LE(peak, kept * (sizeof(compressed_line) + sizeof line) + 3 * 32 * 1024 + SLACK);
    for (size_t i = through - kept; i < through; i++) {
        EXPECT_EQ(ring[i % kept]->len, sizeof line);
        arena_release(arena, ring[i % kept]);
    }
    arena_free(arena);
    EXPECT_LE(heapInUse(), before + SLACK);
}

} // namespace
