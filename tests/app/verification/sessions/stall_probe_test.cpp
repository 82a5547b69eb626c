/*
 * The stall probe's flag machine and sampling loop on a fake clock and a fake world: one rule
 * per round in the fixed order, nothing changed while a rule's condition is false, all seventy
 * rounds even once every flag is set, and the largest gap measured between samples from the
 * start.
 */
#include "app/verification/sessions/stall_probe.h"

#include "../../qt_application.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

using namespace std::chrono_literals;
using app::verification::StallClock;
using app::verification::StallFlags;
using app::verification::StallWorld;

// A world whose conditions the test sets and whose actions it counts.
struct FakeWorld {
    bool narrowed = true;
    bool configurationKey = true;
    bool configurationShown = false;
    bool terminalKey = true;
    int opens = 0;
    int escapes = 0;

    StallWorld world()
    {
        return {
            .repaintedNarrower = [this] { return narrowed; },
            .openConfiguration = [this] { ++opens; },
            .configurationIsKey = [this] { return configurationKey; },
            .pressEscape = [this] { ++escapes; },
            .configurationShown = [this] { return configurationShown; },
            .terminalIsKey = [this] { return terminalKey; },
        };
    }
};

// A clock that moves only when the fake sleep is awaited, by the next of `steps`, the last one
// repeated.
struct FakeClock {
    explicit FakeClock(std::vector<StallClock::duration> steps) : steps(std::move(steps)) {}

    app::Task<> sleep(std::chrono::milliseconds)
    {
        ++sleeps;
        now += steps[std::min<std::size_t>(sleeps - 1, steps.size() - 1)];
        co_return;
    }

    std::vector<StallClock::duration> steps;
    StallClock::time_point now{};
    int sleeps = 0;
};

app::verification::StallSamples sample(FakeWorld &fake, FakeClock &clock)
{
    app_test::ensureApplication();
    auto sampling = app::verification::sampleStall(
        fake.world(), clock.now, [&clock] { return clock.now; },
        [&clock](std::chrono::milliseconds step) { return clock.sleep(step); });
    return QCoro::waitFor(sampling);
}

TEST(StallRule, EachRoundAppliesOnlyTheRuleItsFlagsSelect)
{
    FakeWorld fake;
    const StallWorld world = fake.world();
    StallFlags flags;
    const std::vector<StallFlags> expected{
        {.resized = true},
        {.resized = true, .opened = true, .escaped = true},
        {.resized = true, .opened = true, .escaped = true, .returned = true},
        {.resized = true, .opened = true, .escaped = true, .returned = true},
    };
    for (const StallFlags &after : expected) {
        app::verification::applyStallRule(flags, world);
        EXPECT_EQ(flags, after);
    }
    EXPECT_EQ(fake.opens, 1);
    EXPECT_EQ(fake.escapes, 1);
}

TEST(StallRule, AFalseConditionChangesNothing)
{
    const struct {
        const char *name;
        StallFlags before;
        FakeWorld fake;
    } cases[] = {
        {"not narrowed yet", {}, {.narrowed = false}},
        {"configuration not key", {.resized = true}, {.configurationKey = false}},
        {"configuration still shown",
         {.resized = true, .opened = true, .escaped = true},
         {.configurationShown = true}},
        {"terminal not key", {.resized = true, .opened = true, .escaped = true}, {.terminalKey = false}},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        StallFlags flags = c.before;
        app::verification::applyStallRule(flags, c.fake.world());
        EXPECT_EQ(flags, c.before);
        EXPECT_EQ(c.fake.opens, 0);
        EXPECT_EQ(c.fake.escapes, 0);
    }
}

TEST(StallSampling, RunsEverySeventyRoundsAfterTheFlagsAreSetAndSleepsTheStep)
{
    FakeWorld fake;
    FakeClock clock({25ms});
    std::vector<std::chrono::milliseconds> asked;
    app_test::ensureApplication();
    auto sampling = app::verification::sampleStall(
        fake.world(), clock.now, [&clock] { return clock.now; },
        [&clock, &asked](std::chrono::milliseconds step) {
            asked.push_back(step);
            return clock.sleep(step);
        });
    const app::verification::StallSamples samples = QCoro::waitFor(sampling);
    EXPECT_EQ(clock.sleeps, app::verification::stallIterations);
    EXPECT_EQ(asked, std::vector<std::chrono::milliseconds>(70, 25ms));
    EXPECT_EQ(samples.flags,
              (StallFlags{.resized = true, .opened = true, .escaped = true, .returned = true}));
    EXPECT_EQ(fake.opens, 1);
    EXPECT_EQ(fake.escapes, 1);
}

TEST(StallSampling, LargestGapIsTheLargestDifferenceBetweenSamples)
{
    const struct {
        const char *name;
        std::vector<StallClock::duration> steps;
        StallClock::duration largest;
    } cases[] = {
        {"even", {25ms}, 25ms},
        {"one late round", {25ms, 26ms, 310ms, 25ms, 27ms}, 310ms},
        {"the first, from the start", {240ms, 25ms}, 240ms},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeWorld fake{.narrowed = false};
        FakeClock clock(c.steps);
        EXPECT_EQ(sample(fake, clock).largestGap, c.largest);
    }
}

} // namespace
