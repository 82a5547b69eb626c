/*
 * The live-logging check group in the check-group harness, against a real local shell: seven
 * sentences in order, the second log holding exactly the printable marker, and the restarted
 * Local Terminal's window left with its session stopped.
 */
#include "app/application/app_model.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/suite_entries.h"

#include "../defaultselftest/check_group_harness.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

TEST(LiveLoggingChecks, SevenChecksHoldInOrderAndLeaveOneStoppedWindow)
{
    std::optional<std::string> secondLog;
    const app_test::CheckGroupLeftovers result = app_test::runCheckGroupCountingLeftovers(
        [&secondLog](app::AppModel &model, const app::verification::Check &check) -> app::Task<> {
            app::Task<> checking = app::verification::liveLoggingChecks(model, check);
            co_await checking;
            secondLog = app::verification::readWholeFile((model.dataFolder() / "live-second.log").string());
        });
    app_test::expectGroupPasses(result.report);
    const std::vector<std::string> sentences{
        "Cancel live logging leaves the original stream configured",
        "existing-file Cancel preserves live logger",
        "failed replacement preserves live logger",
        "old log flushes all output before successful replacement",
        "Apply changes log and terminal options without replacing the child",
        "same-file overwrite and disabling avoid buffered/raw or later output",
        "Restart retains the last applied live logging settings",
    };
    EXPECT_EQ(result.report.passes, sentences);
    EXPECT_EQ(secondLog, "PRINTABLE_OUTPUT");
    EXPECT_EQ(result.windows, 1u);
    EXPECT_EQ(result.running, 0u);
}

} // namespace
