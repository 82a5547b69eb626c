/*
 * The connection-options check group in the check-group harness: with the real helper failing
 * on its missing serial device, five sentences in order, no pending line, Default Settings blank
 * again and nothing running; with a helper that never ends, the reap fails once, with its one
 * diagnostic line; with no helper to start, the group ends after three checks for want of a
 * window.
 */
#include "app/verification/core/suite_entries.h"

#include "../defaultselftest/check_group_harness.h"
#include "../../model/fake_helper.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/window/terminal_window_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> sentences{
    "connection options survive Save/Load/reload",
    "connection options survive portable session archives",
    "new configurations inherit saved default connection options",
    "Restart retains original connection options despite draft edits",
    "failed connection options fixture reaps its helper",
};

// What the standard output held while `run` ran.
template <typename Run>
std::string printedBy(Run run)
{
    testing::internal::CaptureStdout();
    run();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

std::size_t pendingLines(const std::string &output)
{
    std::size_t lines = 0;
    for (std::size_t at = output.find("OPTIONS pending: "); at != std::string::npos;
         at = output.find("OPTIONS pending: ", at + 1))
        ++lines;
    return lines;
}

// The group on a model of its own whose connection helper is `helper`, in the harness's world.
app_test::CheckGroupReport runWithHelper(const app_test::FakeHelper &helper)
{
    return app_test::runCheckGroupWithHelper(app::verification::connectionOptionsChecks, helper.directory());
}

TEST(ConnectionOptionsChecks, FiveChecksHoldInOrderAndTheCleanUpLeavesBlankDefaultSettings)
{
    std::optional<kit::ConnectionProfile> defaultsAfter;
    app_test::CheckGroupLeftovers result;
    const std::string output = printedBy([&] {
        result = app_test::runCheckGroupCountingLeftovers(
            [&defaultsAfter](app::AppModel &model, const app::verification::Check &check) -> app::Task<> {
                app::Task<> checking = app::verification::connectionOptionsChecks(model, check);
                co_await checking;
                defaultsAfter = model.defaultSettings();
            });
    });
    app_test::expectGroupPasses(result.report);
    EXPECT_EQ(result.report.passes, sentences);
    EXPECT_EQ(pendingLines(output), 0u) << output;
    ASSERT_TRUE(defaultsAfter);
    EXPECT_EQ(defaultsAfter->connectionOptions(), kit::ConnectionOptions());
    EXPECT_EQ(defaultsAfter->kind, kit::ConnectionKind::ssh);
    EXPECT_EQ(defaultsAfter->host, "");
    EXPECT_EQ(result.windows, 1u);
    EXPECT_EQ(result.running, 0u);
}

// The restart cannot start while the first helper runs; the record it would relaunch still
// holds the launched options.
TEST(ConnectionOptionsChecks, AHelperThatNeverEndsFailsOnlyTheReapWithOnePendingLine)
{
    const kit_test::TemporaryFolder root("/tmp/kestrune-options-");
    const app_test::FakeHelper helper(root.path());
    helper.hold(true);
    app_test::CheckGroupReport report;
    const std::string output = printedBy([&] { report = runWithHelper(helper); });
    EXPECT_FALSE(report.thrown) << *report.thrown;
    EXPECT_EQ(report.passes, std::vector<std::string>(sentences.begin(), sentences.end() - 1));
    EXPECT_EQ(report.failures, std::vector<std::string>{sentences.back()});
    EXPECT_EQ(pendingLines(output), 1u) << output;
    // The state, the event log and the helper's own line, in that order.
    const std::size_t pending = output.find("OPTIONS pending: ");
    EXPECT_NE(output.find("fake helper", pending), std::string::npos) << output;
    EXPECT_EQ(helper.launches().size(), 1u);
}

TEST(ConnectionOptionsChecks, NoWindowAfterTheConnectEndsTheGroupAfterThreeChecks)
{
    const kit_test::TemporaryFolder root("/tmp/kestrune-options-");
    const app_test::FakeHelper helper(root.path());
    helper.remove();
    const app_test::CheckGroupReport report = runWithHelper(helper);
    EXPECT_EQ(report.thrown, "Missing options fixture window");
    EXPECT_EQ(report.passes, std::vector<std::string>(sentences.begin(), sentences.begin() + 3));
    EXPECT_TRUE(report.failures.empty());
}

} // namespace
