/*
 * The engine step: timers before callbacks, and the bound of 64 callbacks per step.
 */
#include "runtime/tick.h"

#include "platform/clock.h"
#include "runtime/callback.h"
#include "runtime/timer.h"

#include <gtest/gtest.h>

namespace {

int runs;
void countRun(void *) { runs++; }
void requeueSelf(void *ctx)
{
    runs++;
    queue_toplevel_callback(requeueSelf, ctx);
}

uint64_t fake_now;
uint64_t fakeTicks() { return fake_now; }
void queueFromTimer(void *ctx, uint64_t) { queue_toplevel_callback(countRun, ctx); }

class TickTest : public ::testing::Test {
protected:
    void SetUp() override { runs = 0; }
    void TearDown() override { EXPECT_FALSE(toplevel_callback_pending()); }
    int ctx = 0;
};

TEST_F(TickTest, HundredCallbacksTakeTwoSteps)
{
    for (int i = 0; i < 100; i++)
        queue_toplevel_callback(countRun, &ctx);
    EXPECT_TRUE(run_engine_tick());
    EXPECT_EQ(runs, 64);
    EXPECT_FALSE(run_engine_tick());
    EXPECT_EQ(runs, 100);
    EXPECT_FALSE(run_engine_tick());
}

TEST_F(TickTest, ExactlySixtyFourCallbacksReportTheBound)
{
    for (int i = 0; i < 64; i++)
        queue_toplevel_callback(countRun, &ctx);
    EXPECT_TRUE(run_engine_tick());
    EXPECT_FALSE(toplevel_callback_pending());
}

TEST_F(TickTest, ASelfRequeueingCallbackRunsAtMostSixtyFourTimesAStep)
{
    queue_toplevel_callback(requeueSelf, &ctx);
    EXPECT_TRUE(run_engine_tick());
    EXPECT_EQ(runs, 64);
    EXPECT_TRUE(run_engine_tick());
    EXPECT_EQ(runs, 128);
    delete_callbacks_for_context(&ctx);
}

TEST_F(TickTest, ATimersCallbackRunsInTheSameStep)
{
    set_tick_source(fakeTicks);
    fake_now = 1000;
    schedule_timer(5, queueFromTimer, &ctx);
    fake_now = 1006;
    EXPECT_FALSE(run_engine_tick());
    EXPECT_EQ(runs, 1);
    set_tick_source(nullptr);
}

} // namespace
