/*
 * The tick clock against CLOCK_MONOTONIC, replaceable clock sources, and local time from a
 * fixed source (under TZ=UTC so the broken-down fields are known).
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

uint64_t monotonicMs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

TEST(Clock, TicksFollowTheMonotonicClock)
{
    const uint64_t before = monotonicMs();
    const uint64_t ticks = getticks();
    const uint64_t after = monotonicMs();
    EXPECT_LE(before, ticks);
    EXPECT_LE(ticks, after);

    uint64_t last = getticks();
    for (int i = 0; i < 1000; i++) {
        const uint64_t now = getticks();
        ASSERT_GE(now, last);
        last = now;
    }
    usleep(50 * 1000);
    EXPECT_GE(getticks() - ticks, 50u);
}

uint64_t fixedTicks() { return 0xFFFFFFFFFFFFFF00u; }
time_t fixedTime() { return 1700000000; } // 2023-11-14 22:13:20 UTC
time_t failingTime() { return time_t(-1); }

TEST(Clock, SourcesCanBeReplacedAndRestored)
{
    set_tick_source(fixedTicks);
    EXPECT_EQ(getticks(), 0xFFFFFFFFFFFFFF00u);
    set_tick_source(nullptr);
    EXPECT_LE(getticks(), monotonicMs());

    const char *old_tz = getenv("TZ");
    const std::string saved = old_tz ? old_tz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    set_time_source(fixedTime);
    const struct tm t = ltime();
    set_time_source(nullptr);
    if (old_tz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();

    EXPECT_EQ(t.tm_year, 123);
    EXPECT_EQ(t.tm_mon, 10);
    EXPECT_EQ(t.tm_mday, 14);
    EXPECT_EQ(t.tm_hour, 22);
    EXPECT_EQ(t.tm_min, 13);
    EXPECT_EQ(t.tm_sec, 20);
}

TEST(ClockDeathTest, UnreadableTimeIsFatal)
{
    EXPECT_DEATH(
        {
            set_time_source(failingTime);
            ltime();
        },
        "t != \\(\\(time_t\\)-1\\)");
}

} // namespace
