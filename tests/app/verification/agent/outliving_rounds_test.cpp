/*
 * The bound on outliving a short certificate: a certificate that ends soon is waited for, one
 * already past is not, and one whose end lies more than a minute away (a misread date) is
 * refused at once instead of hanging the run.
 */
#include "app/verification/agent/agent_certificate_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

using app::verification::outlivingRounds;

TEST(OutlivingRoundsTest, WaitsOnlyForAnEndWithinAMinute)
{
    const double now = 1'800'000'000.25;
    const struct {
        const char *name;
        std::uint64_t validBefore;
        std::optional<int> rounds;
    } cases[] = {
        {"six seconds ahead", 1'800'000'006, 700},         {"just inside the minute", 1'800'000'060, 700},
        {"a quarter second past", 1'800'000'000, 0},       {"a second past", 1'799'999'999, 0},
        {"61 seconds ahead", 1'800'000'061, std::nullopt}, {"an unbounded date", UINT64_MAX, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(outlivingRounds(c.validBefore, now), c.rounds) << c.name;
}

TEST(OutlivingRoundsTest, TheExactEndIsStillWaitedFor)
{
    // The loop runs while now is not greater than the end.
    EXPECT_EQ(outlivingRounds(1'800'000'000, 1'800'000'000.0), 700);
}

} // namespace
