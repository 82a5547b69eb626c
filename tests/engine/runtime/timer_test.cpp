/*
 * The timer set on an injected clock: the wrap-safe due test, equal timers, expired contexts,
 * due-time order and the next due time reported by run_timers.
 */
#include "runtime/timer.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

uint64_t fake_now;
uint64_t fakeTicks() { return fake_now; }

std::string trace;
std::vector<uint64_t> dues;

void record(void *ctx, uint64_t due)
{
    trace += *static_cast<char *>(ctx);
    dues.push_back(due);
}

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_tick_source(fakeTicks);
        trace.clear();
        dues.clear();
    }
    void TearDown() override
    {
        for (char *ctx : {&a, &b, &c})
            expire_timer_context(ctx);
        uint64_t next;
        EXPECT_FALSE(run_timers(0, &next)) << "timers left behind";
        set_tick_source(nullptr);
    }
    bool runAt(uint64_t t)
    {
        fake_now = t;
        uint64_t next;
        return run_timers(0, &next);
    }
    char a = 'a', b = 'b', c = 'c';
};

TEST_F(TimerTest, DueOnlyStrictlyAfterItsTimeAcrossTheClockWrap)
{
    struct Case {
        uint64_t start;
        int ticks;
        std::vector<uint64_t> not_yet;
        uint64_t due_at;
    };
    const uint64_t top = UINT64_MAX;
    const Case cases[] = {
        {1000, 50, {999, 1000, 1049, 1050}, 1051},
        {top - 4, 10, {top - 4, top, 0, 4, 5}, 6}, // due time wraps to 5
        {top, 1, {top, 0}, 1},
        {5, 20, {0, top - 4, 24, 25}, 26}, // the clock steps back behind the time set
        {2000, 30, {1990, 1995}, 2031},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "start " << k.start << " ticks " << k.ticks);
        fake_now = k.start;
        const uint64_t due = schedule_timer(k.ticks, record, &a);
        EXPECT_EQ(due, k.start + uint64_t(k.ticks));
        for (uint64_t t : k.not_yet) {
            EXPECT_TRUE(runAt(t)) << "at " << t;
            EXPECT_EQ(trace, "") << "ran early at " << t;
        }
        EXPECT_FALSE(runAt(k.due_at));
        EXPECT_EQ(trace, "a");
        EXPECT_EQ(dues, std::vector<uint64_t>{due});
        trace.clear();
        dues.clear();
    }
}

TEST_F(TimerTest, ZeroAndOneTickGiveTheSameSingleTimer)
{
    fake_now = 500;
    EXPECT_EQ(schedule_timer(0, record, &a), 501u);
    EXPECT_EQ(schedule_timer(1, record, &a), 501u);
    EXPECT_EQ(schedule_timer(1, record, &b), 501u);
    runAt(502);
    EXPECT_EQ(trace.size(), 2u);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), 'a'), 1);
}

TEST_F(TimerTest, RunsInDueOrderAndReportsTheNextDueTime)
{
    fake_now = 100;
    schedule_timer(30, record, &c);
    schedule_timer(10, record, &a);
    schedule_timer(20, record, &b);
    schedule_timer(50, record, &a);
    fake_now = 125;
    uint64_t next = 0;
    EXPECT_TRUE(run_timers(0, &next));
    EXPECT_EQ(trace, "ab");
    EXPECT_EQ(next, 130u);
    fake_now = 200;
    EXPECT_FALSE(run_timers(0, &next));
    EXPECT_EQ(trace, "abca");
}

TEST_F(TimerTest, OrderHoldsAcrossTheClockWrap)
{
    fake_now = UINT64_MAX - 4;
    schedule_timer(10, record, &a); // due 5, after the wrap
    schedule_timer(2, record, &b); // due UINT64_MAX - 2, before it
    uint64_t next = 0;
    fake_now = UINT64_MAX - 1;
    EXPECT_TRUE(run_timers(0, &next));
    EXPECT_EQ(trace, "b");
    EXPECT_EQ(next, 5u);
    EXPECT_FALSE(runAt(6));
    EXPECT_EQ(trace, "ba");
}

TEST_F(TimerTest, AnExpiredContextsTimersNeverRun)
{
    fake_now = 0;
    schedule_timer(10, record, &a);
    schedule_timer(10, record, &b);
    schedule_timer(20, record, &a);
    expire_timer_context(&a);
    EXPECT_FALSE(runAt(100));
    EXPECT_EQ(trace, "b");

    // Scheduling again revives the context for its new timers.
    schedule_timer(5, record, &a);
    EXPECT_FALSE(runAt(200));
    EXPECT_EQ(trace, "ba");
}

char self_ctx = 's';
void reschedule(void *ctx, uint64_t due)
{
    record(ctx, due);
    schedule_timer(10, reschedule, ctx);
}

TEST_F(TimerTest, ATimerThatReschedulesItselfRunsOncePerPass)
{
    fake_now = 0;
    schedule_timer(10, reschedule, &self_ctx);
    EXPECT_TRUE(runAt(11));
    EXPECT_TRUE(runAt(15));
    EXPECT_TRUE(runAt(22));
    EXPECT_EQ(trace, "ss");
    EXPECT_EQ(dues, (std::vector<uint64_t>{10, 21}));
    expire_timer_context(&self_ctx);
}

} // namespace
