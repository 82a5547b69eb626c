/*
 * The bound on outliving a short certificate: a certificate that ends soon is waited for, one
 * already past is not, and one whose end lies more than a minute away (a misread date) is
 * refused at once instead of hanging the run. The short certificate's validity: six seconds
 * unless the run's earlier load and login showed it needs longer, and always waited for.
 */
#include "app/verification/agent/agent_certificate_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

using app::verification::outlivingRounds;
using app::verification::shortValiditySeconds;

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

TEST(ShortValidityTest, SixSecondsUnlessTheEarlierLoginShowedItNeedsLonger)
{
    const struct {
        double loginSeconds;
        int validity;
    } cases[] = {{-1.0, 6}, {0.0, 6}, {1.5, 6}, {2.0, 6}, {2.1, 7}, {10.0, 30}, {16.7, 50}, {1000.0, 50}};
    const double now = 1'800'000'000.0;
    for (const auto &c : cases) {
        const int validity = shortValiditySeconds(c.loginSeconds);
        EXPECT_EQ(validity, c.validity) << c.loginSeconds;
        EXPECT_EQ(outlivingRounds(static_cast<std::uint64_t>(now) + validity, now), 700) << c.loginSeconds;
    }
}

} // namespace
