/*
 * The title-query check group in the check-group harness, against a real local shell and the
 * python3 wire fixture: eight sentences in order, the restarted Local Terminal's window left
 * with its session stopped and nothing running.
 */
#include "app/verification/core/suite_entries.h"

#include "../defaultselftest/check_group_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(TitleQueryChecks, EightChecksHoldInOrderAndLeaveOneStoppedWindow)
{
    const app_test::CheckGroupLeftovers result = app_test::runCheckGroupCountingLeftovers(
        [](app::AppModel &model, const app::verification::Check &check) -> app::Task<> {
            app::Task<> checking = app::verification::titleQueryChecks(model, check);
            co_await checking;
        });
    app_test::expectGroupPasses(result.report);
    const std::vector<std::string> sentences{
        "title-query policy survives Save/Load/reload",
        "title-query policy survives portable archives",
        "Change Settings applies title-query policy without replacing the PTY",
        "Restart retains the applied title-query policy despite draft edits",
        "live title-query policy 2 produces exact replies through the original PTY",
        "live title-query policy 0 produces exact replies through the original PTY",
        "live title-query policy 1 produces exact replies through the original PTY",
        "title-query fixture exits and reaps normally",
    };
    EXPECT_EQ(result.report.passes, sentences);
    EXPECT_EQ(result.windows, 1u);
    EXPECT_EQ(result.running, 0u);
}

} // namespace
