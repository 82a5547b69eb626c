// ring against std::deque: a table of operation scripts that wrap the head both ways, change
// the middle on either side, grow while wrapped and drain, then thousands of random operations;
// after every step the ring holds what the deque holds and its array stays within bounds.
#include "base/ring.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

namespace {

// Elements are pointers into this pool, so an element's value is its offset.
constexpr int kValues = 1 << 16;
int pool[kValues];

void *elem(int v) { return &pool[v % kValues]; }
int value(void *e) { return static_cast<int>(static_cast<int *>(e) - pool); }

class RingOracle {
public:
    RingOracle() : r(newring()) {}
    ~RingOracle() { freering(r); }
    RingOracle(const RingOracle &) = delete;
    RingOracle &operator=(const RingOracle &) = delete;

    void insert(int index)
    {
        const int v = next++;
        ASSERT_TRUE(ring_insert(r, index, elem(v))) << "insert at " << index;
        ref.insert(ref.begin() + index, v % kValues);
    }

    void remove(int index)
    {
        void *e = ring_remove(r, index);
        ASSERT_NE(e, nullptr) << "remove at " << index;
        EXPECT_EQ(value(e), ref[size_t(index)]) << "remove at " << index;
        ref.erase(ref.begin() + index);
    }

    // Same elements in the same order, an array sized a power of two, at most four times the
    // elements beyond the smallest one.
    void expectSame(const std::string &where) const
    {
        ASSERT_EQ(ring_count(r), int(ref.size())) << where;
        for (int i = 0; i < ring_count(r); i++)
            ASSERT_EQ(value(ring_index(r, i)), ref[size_t(i)]) << where << ", index " << i;
        EXPECT_EQ(ring_index(r, ring_count(r)), nullptr) << where;
        EXPECT_EQ(r->capacity & (r->capacity - 1), 0) << where;
        EXPECT_LE(r->count, r->capacity) << where;
        EXPECT_TRUE(r->capacity <= RING_MIN_CAPACITY || r->count > r->capacity / 4)
            << where << ": " << r->count << " in " << r->capacity;
    }

    int count() const { return int(ref.size()); }

    ring *r;

private:
    std::deque<int> ref;
    int next = 0;
};

// An operation repeated `times`. A negative index counts from the end: for an insertion -1
// is after the last element, for a removal -1 is the last element.
struct ring_op {
    char kind; /* 'I' insert, 'R' remove */
    int index;
    int times = 1;
};

struct ring_script {
    const char *name;
    std::vector<ring_op> setup;
    std::vector<ring_op> round; /* applied `rounds` times after the setup */
    int rounds;
};

const ring_script scripts[] = {
    {"AppendsPastTwoDoublings", {{'I', -1, 70}}, {}, 0},
    {"PrependsPastTwoDoublings", {{'I', 0, 70}}, {}, 0},
    {"AnEvictingQueueWrapsTheHeadForwards", {{'I', -1, 24}}, {{'I', -1}, {'R', 0}}, 100},
    {"AReversedQueueWrapsTheHeadBackwards", {{'I', 0, 24}}, {{'I', 0}, {'R', -1}}, 100},
    {"ARegionNearTheTopScrollsUp", {{'I', -1, 24}}, {{'R', 2}, {'I', 9}}, 60},
    {"ARegionNearTheBottomScrollsDown", {{'I', -1, 24}}, {{'R', 21}, {'I', 14}}, 60},
    {"TheMiddleOfAnEvenAndAnOddCount", {{'I', -1, 16}}, {{'I', 8}, {'R', 8}, {'R', 7}, {'I', 7}}, 20},
    {"GrowsWhileTheHeadIsMidArray", {{'I', -1, 16}, {'R', 0, 5}, {'I', -1, 5}, {'I', 7, 20}}, {}, 0},
    {"GrowsWhileWrappedBackwards", {{'I', -1, 16}, {'R', -1, 5}, {'I', 0, 5}, {'I', 9, 20}}, {}, 0},
    {"DrainsToEmptyAndFillsAgain", {{'I', -1, 300}, {'R', 0, 250}, {'R', -1, 50}, {'I', 0, 40}}, {}, 0},
};

class RingScript : public ::testing::TestWithParam<ring_script> {};

void apply(RingOracle &o, const ring_op &op, const std::string &where)
{
    for (int n = 0; n < op.times; n++) {
        if (op.kind == 'I')
            o.insert(op.index < 0 ? o.count() + 1 + op.index : op.index);
        else
            o.remove(op.index < 0 ? o.count() + op.index : op.index);
        o.expectSame(where + " step " + std::to_string(n));
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST_P(RingScript, HoldsWhatTheDequeHolds)
{
    const ring_script &script = GetParam();
    RingOracle o;
    for (size_t i = 0; i < script.setup.size(); i++)
        apply(o, script.setup[i], "setup op " + std::to_string(i));
    for (int round = 0; round < script.rounds; round++)
        for (size_t i = 0; i < script.round.size(); i++)
            apply(o, script.round[i], "round " + std::to_string(round) + " op " + std::to_string(i));
}

INSTANTIATE_TEST_SUITE_P(Ring, RingScript, ::testing::ValuesIn(scripts),
                         [](const auto &info) { return std::string(info.param.name); });

// Sizes swing between empty and a few hundred, so the array grows and shrinks many times with
// the head anywhere; indices favour the ends, where the ring moves nothing.
TEST(Ring, RandomOperationsHoldWhatTheDequeHolds)
{
    std::mt19937 rng(20261218);
    RingOracle o;
    for (int step = 0; step < 20000; step++) {
        const int phase = (step / 2500) % 2; /* growing, then shrinking */
        const bool insert = o.count() == 0 || int(rng() % 10) < (phase == 0 ? 6 : 4);
        const int span = insert ? o.count() + 1 : o.count();
        int index;
        switch (rng() % 4) {
        case 0: index = 0; break;
        case 1: index = span - 1; break;
        default: index = int(rng() % unsigned(span)); break;
        }
        if (insert)
            o.insert(index);
        else
            o.remove(index);
        o.expectSame("step " + std::to_string(step));
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// Same answers as the positional tree for indices it refuses, through both sets of calls.
TEST(Ring, BadIndicesChangeNothing)
{
    RingOracle o;
    EXPECT_EQ(ring_remove(o.r, 0), nullptr);
    EXPECT_EQ(delpos234(o.r, 0), nullptr);
    EXPECT_EQ(ring_index(o.r, 0), nullptr);
    for (int i = 0; i < 5; i++)
        o.insert(i);
    for (int bad : {-1, 6, 1 << 30})
        EXPECT_FALSE(ring_insert(o.r, bad, elem(99))) << bad;
    EXPECT_EQ(addpos234(o.r, elem(99), 6), nullptr);
    for (int bad : {-1, 5, 1 << 30}) {
        EXPECT_EQ(ring_remove(o.r, bad), nullptr) << bad;
        EXPECT_EQ(index234(o.r, bad), nullptr) << bad;
    }
    EXPECT_EQ(count234(o.r), 5);
    o.expectSame("after the refusals");
}

} // namespace
