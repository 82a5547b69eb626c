// tree234 against the standard containers: std::set for sorted use and std::vector for
// positional use, over thousands of random operations, plus the relative-search table.
#include "base/tree234.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace {

// Elements are pointers into this pool, so an element's value is its offset.
constexpr int kValues = 600;
int pool[kValues];

void *elem(int v) { return &pool[v]; }
int value(void *e) { return static_cast<int>(static_cast<int *>(e) - pool); }

int cmpValues(void *a, void *b)
{
    const int x = value(a), y = value(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

// The element nearest to key under the relation, from the reference set; -1 for none.
int expectedRel(const std::set<int> &ref, int key, int relation)
{
    switch (relation) {
    case REL234_EQ: return ref.count(key) ? key : -1;
    case REL234_LT: {
        auto it = ref.lower_bound(key);
        return it == ref.begin() ? -1 : *std::prev(it);
    }
    case REL234_LE: {
        auto it = ref.upper_bound(key);
        return it == ref.begin() ? -1 : *std::prev(it);
    }
    case REL234_GT: {
        auto it = ref.upper_bound(key);
        return it == ref.end() ? -1 : *it;
    }
    default: {
        auto it = ref.lower_bound(key);
        return it == ref.end() ? -1 : *it;
    }
    }
}

int positionOf(const std::set<int> &ref, int v)
{
    return static_cast<int>(std::distance(ref.begin(), ref.find(v)));
}

void expectSameSequence(tree234 *t, const std::vector<int> &ref)
{
    ASSERT_EQ(count234(t), static_cast<int>(ref.size()));
    for (size_t i = 0; i < ref.size(); i++)
        ASSERT_EQ(value(index234(t, static_cast<int>(i))), ref[i]) << "at " << i;
    EXPECT_EQ(index234(t, static_cast<int>(ref.size())), nullptr);
    EXPECT_EQ(index234(t, -1), nullptr);
}

} // namespace

TEST(Tree234, SortedUseMatchesStdSet)
{
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> pick_value(0, kValues - 1);
    tree234 *t = newtree234(cmpValues);
    std::set<int> ref;

    for (int step = 0; step < 20000; step++) {
        const int v = pick_value(rng);
        switch (rng() % 6) {
        case 0:
        case 1: { // insertion is weighted so the tree grows to hundreds of elements
            void *got = add234(t, elem(v));
            EXPECT_EQ(got, elem(v));
            ref.insert(v);
            break;
        }
        case 2: {
            void *got = del234(t, elem(v));
            EXPECT_EQ(got, ref.erase(v) ? elem(v) : nullptr);
            break;
        }
        case 3: {
            if (ref.empty())
                break;
            const int pos = static_cast<int>(rng() % ref.size());
            const int expected = *std::next(ref.begin(), pos);
            ASSERT_EQ(value(delpos234(t, pos)), expected);
            ref.erase(expected);
            break;
        }
        default: {
            const int relation = static_cast<int>(rng() % 5);
            int index = -7;
            void *got = findrelpos234(t, elem(v), nullptr, relation, &index);
            const int expected = expectedRel(ref, v, relation);
            if (expected < 0) {
                ASSERT_EQ(got, nullptr) << "key " << v << " relation " << relation;
                EXPECT_EQ(index, -7);
            } else {
                ASSERT_EQ(got, elem(expected)) << "key " << v << " relation " << relation;
                EXPECT_EQ(index, positionOf(ref, expected));
            }
            break;
        }
        }
        ASSERT_EQ(count234(t), static_cast<int>(ref.size())) << "after step " << step;
        if (step % 500 == 0)
            expectSameSequence(t, std::vector<int>(ref.begin(), ref.end()));
    }
    expectSameSequence(t, std::vector<int>(ref.begin(), ref.end()));

    // Emptying from the front returns everything in order.
    for (int v : ref)
        ASSERT_EQ(value(delpos234(t, 0)), v);
    EXPECT_EQ(count234(t), 0);
    EXPECT_EQ(delpos234(t, 0), nullptr);
    freetree234(t);
}

TEST(Tree234, PositionalUseMatchesStdVector)
{
    std::mt19937 rng(99);
    tree234 *t = newtree234(nullptr);
    std::vector<int> ref;

    for (int step = 0; step < 20000; step++) {
        const int size = static_cast<int>(ref.size());
        const int v = static_cast<int>(rng() % kValues); // duplicates are fine here
        switch (rng() % 5) {
        case 0:
        case 1:
        case 2: {
            const int pos = static_cast<int>(rng() % (size + 1));
            ASSERT_EQ(addpos234(t, elem(v), pos), elem(v));
            ref.insert(ref.begin() + pos, v);
            break;
        }
        case 3: {
            const int pos = static_cast<int>(rng() % (size + 1)) - (rng() % 8 == 0 ? 1 : 0);
            void *got = delpos234(t, pos);
            if (pos < 0 || pos >= size) {
                ASSERT_EQ(got, nullptr);
            } else {
                ASSERT_EQ(value(got), ref[pos]);
                ref.erase(ref.begin() + pos);
            }
            break;
        }
        default: {
            if (size == 0)
                break;
            const int pos = static_cast<int>(rng() % size);
            ASSERT_EQ(value(index234(t, pos)), ref[pos]);
            break;
        }
        }
        ASSERT_EQ(count234(t), static_cast<int>(ref.size())) << "after step " << step;
        if (step % 500 == 0)
            expectSameSequence(t, ref);
    }
    expectSameSequence(t, ref);
    while (count234(t) > 0)
        delpos234(t, count234(t) - 1);
    freetree234(t);
}

TEST(Tree234, SortedAndUnsortedRefuseTheOtherKindOfInsertion)
{
    tree234 *sorted = newtree234(cmpValues);
    EXPECT_EQ(add234(sorted, elem(5)), elem(5));
    EXPECT_EQ(add234(sorted, elem(5)), elem(5));
    EXPECT_EQ(count234(sorted), 1);
    EXPECT_EQ(addpos234(sorted, elem(6), 0), nullptr);
    EXPECT_EQ(count234(sorted), 1);
    freetree234(sorted);

    tree234 *seq = newtree234(nullptr);
    EXPECT_EQ(add234(seq, elem(1)), nullptr);
    for (int i = 0; i < 100; i++)
        ASSERT_EQ(addpos234(seq, elem(i), count234(seq)), elem(i));
    EXPECT_EQ(addpos234(seq, elem(1), count234(seq) + 1), nullptr);
    EXPECT_EQ(addpos234(seq, elem(1), -1), nullptr);
    for (int i = 0; i < 100; i++)
        ASSERT_EQ(index234(seq, i), elem(i));
    while (count234(seq))
        delpos234(seq, 0);
    freetree234(seq);
}

TEST(Tree234, RelativeSearchTable)
{
    tree234 *t = newtree234(cmpValues);
    for (int v : {10, 20, 30})
        add234(t, elem(v));

    struct Case {
        int key; // -1 for a null key
        int relation;
        int expected; // -1 for none
    };
    const Case cases[] = {
        {20, REL234_LT, 10}, {20, REL234_LE, 20}, {20, REL234_GT, 30}, {20, REL234_GE, 20},
        {20, REL234_EQ, 20}, {35, REL234_GE, -1}, {35, REL234_LT, 30}, {5, REL234_LT, -1},
        {5, REL234_GE, 10},  {25, REL234_EQ, -1}, {25, REL234_LE, 20}, {25, REL234_GT, 30},
        {-1, REL234_LT, 30}, {-1, REL234_GT, 10},
    };
    for (const Case &c : cases) {
        void *got = findrel234(t, c.key < 0 ? nullptr : elem(c.key), nullptr, c.relation);
        EXPECT_EQ(got, c.expected < 0 ? nullptr : elem(c.expected))
            << "key " << c.key << " relation " << c.relation;
    }
    freetree234(t);
}

TEST(Tree234, CallerSteeredSearchFindsInsertionPoints)
{
    tree234 *t = newtree234(cmpValues);
    for (int v = 0; v < 300; v += 3)
        add234(t, elem(v));
    for (int wanted = 0; wanted < 305; wanted++) {
        search234_state state;
        search234_start(&state, t);
        while (state.element)
            search234_step(&state, value(state.element) < wanted ? 1 : -1);
        EXPECT_EQ(state.index, std::min(100, (wanted + 2) / 3)) << "wanted " << wanted;
    }
    while (count234(t))
        delpos234(t, 0);

    search234_state state;
    search234_start(&state, t);
    EXPECT_EQ(state.element, nullptr);
    EXPECT_EQ(state.index, 0);
    freetree234(t);
}

TEST(Tree234DeathTest, MisuseIsFatalAndNamesTheCondition)
{
    tree234 *t = newtree234(cmpValues);
    add234(t, elem(1));
    EXPECT_DEATH(findrel234(t, nullptr, nullptr, REL234_LE), "!\\(equal_permitted && !e\\)");
    search234_state state;
    search234_start(&state, t);
    EXPECT_DEATH(search234_step(&state, 0), "direction");
    delpos234(t, 0);
    freetree234(t);
}
