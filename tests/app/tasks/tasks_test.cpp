/*
 * The task base: the bounded wait counted on an injected clock, real sleeps and yields on the
 * event loop, and a task started now and awaited later.
 */
#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"
#include "app/tasks/task_sleeps.h"

#include "../qt_application.h"

#include <qcoro/qcorotask.h>

#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A clock that records each sleep and returns at once, so a wait of many rounds runs instantly.
struct CountingClock {
    std::vector<std::chrono::milliseconds> sleeps;

    app::WaitSleep sleeper()
    {
        return [this](std::chrono::milliseconds step) -> app::Task<> {
            sleeps.push_back(step);
            co_return;
        };
    }
};

TEST(BoundedWait, SleepsOnlyInRoundsWhoseConditionFailsThenTestsOnceMore)
{
    const struct {
        const char *name;
        int holdsFromTest; // the condition holds from this test on (counted from 0); -1 never
        int sleeps;
        bool result;
    } cases[] = {
        {"holds at once", 0, 0, true},
        {"holds after two failed rounds", 2, 2, true},
        {"holds only at the final test", 5, 5, true},
        {"never holds", -1, 5, false},
    };
    for (const auto &c : cases) {
        CountingClock clock;
        int tests = 0;
        const auto condition = [&] {
            const bool holds = c.holdsFromTest >= 0 && tests >= c.holdsFromTest;
            ++tests;
            return holds;
        };
        auto wait = app::waitBounded({5, 100ms}, condition, clock.sleeper());
        ASSERT_TRUE(wait.isReady()) << c.name;
        EXPECT_EQ(QCoro::waitFor(wait), c.result) << c.name;
        EXPECT_EQ(clock.sleeps.size(), std::size_t(c.sleeps)) << c.name;
        // Every round tests, and so does the end: the rounds are counted out, not cut short.
        EXPECT_EQ(tests, 6) << c.name;
        for (const auto step : clock.sleeps)
            EXPECT_EQ(step, 100ms) << c.name;
    }
}

TEST(BoundedWait, ZeroRoundsIsOneTest)
{
    CountingClock clock;
    int tests = 0;
    auto wait = app::waitBounded(
        {0, 100ms}, [&] { return ++tests, false; }, clock.sleeper());
    EXPECT_FALSE(QCoro::waitFor(wait));
    EXPECT_EQ(tests, 1);
    EXPECT_TRUE(clock.sleeps.empty());
}

class TaskLoopTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }
};

TEST_F(TaskLoopTest, SleepLetsTheEventLoopRunAndLastsAtLeastItsDuration)
{
    bool timerFired = false;
    QTimer::singleShot(0, [&] { timerFired = true; });
    const auto start = std::chrono::steady_clock::now();
    auto sleep = app::sleepFor(30ms);
    EXPECT_FALSE(sleep.isReady());
    QCoro::waitFor(sleep);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
    EXPECT_TRUE(timerFired);
}

TEST_F(TaskLoopTest, YieldResumesAfterTheEventsAlreadyQueued)
{
    std::vector<int> order;
    QTimer::singleShot(0, [&] { order.push_back(1); });
    auto yielded = [&]() -> app::Task<> {
        co_await app::yieldOnce();
        order.push_back(2);
    };
    auto task = yielded();
    EXPECT_TRUE(order.empty());
    QCoro::waitFor(task);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(TaskLoopTest, StartedTaskRunsNowAndGivesItsResultWhenAwaitedLater)
{
    std::vector<std::string> steps;
    auto task = [&steps] {
        // The lambda and its capture die at the end of this statement; the task keeps them.
        const std::string name = "worker";
        return app::startNow([&steps, name]() -> app::Task<std::string> {
            steps.push_back(name + " started");
            co_await app::yieldOnce();
            steps.push_back(name + " resumed");
            co_return name + " done";
        });
    }();
    EXPECT_EQ(steps, (std::vector<std::string>{"worker started"}));
    // It finishes before anybody awaits it; the result waits in the task.
    ASSERT_TRUE(app_test::waitUntil([&] { return task.isReady(); }, 5s));
    EXPECT_EQ(QCoro::waitFor(task), "worker done");
    EXPECT_EQ(steps.back(), "worker resumed");
}

} // namespace
