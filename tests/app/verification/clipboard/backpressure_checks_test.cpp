/*
 * The back-pressure check group in the check-group harness, against its three real python3
 * children: five sentences in order, the two windows it opened left with their sessions
 * stopped.
 */
#include "app/verification/core/suite_entries.h"

#include "../defaultselftest/check_group_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(BackpressureChecks, FiveChecksHoldInOrderAndLeaveNothingRunning)
{
    const app_test::CheckGroupLeftovers result = app_test::runCheckGroupCountingLeftovers(
        [](app::AppModel &model, const app::verification::Check &check) -> app::Task<> {
            app::Task<> checking = app::verification::backpressureChecks(model, check);
            co_await checking;
        });
    app_test::expectGroupPasses(result.report);
    const std::vector<std::string> sentences{
        "oversized paste is visibly rejected without sending a prefix",
        "a second paste cannot truncate or interleave with queued input",
        "Control-C cancels queued paste and reaches the delayed reader",
        "Control-C closes an already-started bracketed paste before interrupting",
        "a nonreading peer cannot grow terminal reply memory without bound",
    };
    EXPECT_EQ(result.report.passes, sentences);
    EXPECT_EQ(result.windows, 2u);
    EXPECT_EQ(result.running, 0u);
}

} // namespace
