/*
 * The canonical connection check group in the check-group harness: with the real helper failing
 * on its missing serial device, three sentences in order, one window left and nothing running;
 * with a helper that never ends, the Restart cannot start, the window keeps the launched profile
 * and only the reap fails.
 */
#include "app/verification/core/suite_entries.h"

#include "../defaultselftest/check_group_harness.h"
#include "../../model/fake_helper.h"

#include "app/application/app_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::vector<std::string> sentences{
    "launch retains the same validated profile used for literal arguments and window identity",
    "Restart retains the normalized launched profile rather than the raw draft",
    "canonical launch and restart reap their failing serial helpers",
};

TEST(CanonicalConnectionChecks, ThreeChecksHoldInOrderAndLeaveOneStoppedWindow)
{
    const app_test::CheckGroupLeftovers result = app_test::runCheckGroupCountingLeftovers(
        [](app::AppModel &model, const app::verification::Check &check) -> app::Task<> {
            app::Task<> checking = app::verification::canonicalConnectionChecks(model, check);
            co_await checking;
        });
    app_test::expectGroupPasses(result.report);
    EXPECT_EQ(result.report.passes, sentences);
    EXPECT_EQ(result.windows, 1u);
    EXPECT_EQ(result.running, 0u);
}

TEST(CanonicalConnectionChecks, AHelperThatNeverEndsFailsOnlyTheReap)
{
    const kit_test::TemporaryFolder root("/tmp/kestrune-canonical-");
    const app_test::FakeHelper helper(root.path());
    helper.hold(true);
    const app_test::CheckGroupReport report =
        app_test::runCheckGroupWithHelper(app::verification::canonicalConnectionChecks, helper.directory());
    EXPECT_FALSE(report.thrown) << *report.thrown;
    EXPECT_EQ(report.passes, std::vector<std::string>(sentences.begin(), sentences.end() - 1));
    EXPECT_EQ(report.failures, std::vector<std::string>{sentences.back()});
    EXPECT_EQ(helper.launches().size(), 1u);
}

} // namespace
