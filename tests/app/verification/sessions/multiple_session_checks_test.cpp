/*
 * The multiple-session check group in the check-group harness: its nine sentences in order, all
 * holding, over two real Local Terminals; only the first window left, with no session running.
 */
#include "app/verification/core/suite_entries.h"

#include "../defaultselftest/check_group_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MultipleSessionChecks, NineChecksHoldInOrderAndLeaveOnlyTheFirstWindowStopped)
{
    const app_test::CheckGroupLeftovers result =
        app_test::runCheckGroupCountingLeftovers(app::verification::multipleSessionChecks);
    app_test::expectGroupPasses(result.report);
    const std::vector<std::string> expected{
        "opening a second terminal preserves both independent PTY children",
        "terminal windows keep independent output",
        "key terminal becomes the Session menu target",
        "Apply targets its original window after another terminal gains focus",
        "Restart replaces only its own window and retains that window's settings",
        "Restart leaves another terminal and its font untouched",
        "failed new connection leaves existing sessions running",
        "closing one window removes only its session",
        "quit cleanup disconnects and reaps all window children",
    };
    EXPECT_EQ(result.report.passes, expected);
    EXPECT_EQ(result.windows, 1u);
    EXPECT_EQ(result.running, 0u);
}

} // namespace
