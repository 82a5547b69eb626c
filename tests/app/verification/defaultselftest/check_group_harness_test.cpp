/*
 * The check-group harness on tiny groups written for the test: what a group reports arrives
 * across event-loop turns, and a failing check, a thrown error and a group still running at the
 * deadline each become a test failure that names them.
 */
#include "check_group_harness.h"

#include "app/application/app_model.h"
#include "app/tasks/task_sleeps.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

using app::verification::Check;

app::Task<> checksAcrossTurns(app::AppModel &model, const Check &check)
{
    check(true, "the first statement");
    co_await app::yieldOnce();
    // The group runs on the harness's own model, in the private store.
    const char *store = std::getenv("APP_STORE");
    check(store && model.connectionsFile() == store, "the model reads the private store");
    co_await app::sleepFor(10ms);
    check(false, "the third statement");
}

app::Task<> throwsAfterACheck(app::AppModel &, const Check &check)
{
    check(true, "checked before the error");
    co_await app::yieldOnce();
    throw std::runtime_error("the fixture file is gone");
}

app::Task<> neverEnds(app::AppModel &, const Check &) { co_await app::sleepFor(24h); }

TEST(CheckGroupHarness, RecordsEverySentenceInOrderAndReportsTheFailingOne)
{
    const app_test::CheckGroupReport report = app_test::runCheckGroup(checksAcrossTurns);
    EXPECT_TRUE(report.finished);
    EXPECT_EQ(report.passes,
              (std::vector<std::string>{"the first statement", "the model reads the private store"}));
    EXPECT_EQ(report.failures, std::vector<std::string>{"the third statement"});
    EXPECT_FALSE(report.thrown);
    EXPECT_NONFATAL_FAILURE(app_test::expectGroupPasses(report), "FAIL the third statement");
}

TEST(CheckGroupHarness, AThrownErrorEndsTheGroupAndIsReportedWithItsMessage)
{
    const app_test::CheckGroupReport report = app_test::runCheckGroup(throwsAfterACheck);
    EXPECT_TRUE(report.finished);
    EXPECT_EQ(report.passes, std::vector<std::string>{"checked before the error"});
    EXPECT_EQ(report.thrown, "the fixture file is gone");
    EXPECT_NONFATAL_FAILURE(app_test::expectGroupPasses(report), "the group threw: the fixture file is gone");
}

TEST(CheckGroupHarness, AGroupStillRunningAtTheDeadlineFailsAndACleanOneDoesNot)
{
    const app_test::CheckGroupReport stuck = app_test::runCheckGroup(neverEnds, 200ms);
    EXPECT_FALSE(stuck.finished);
    EXPECT_NONFATAL_FAILURE(app_test::expectGroupPasses(stuck), "the group did not finish");

    const app_test::CheckGroupReport clean =
        app_test::runCheckGroup([](app::AppModel &, const Check &check) -> app::Task<> {
            check(true, "fine");
            co_return;
        });
    app_test::expectGroupPasses(clean);
    EXPECT_EQ(clean.passes, std::vector<std::string>{"fine"});
}

} // namespace
