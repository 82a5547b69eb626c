/*
 * The three session check groups one after another on one application, in the default
 * self-test's order with the saved-sessions group last: each finds the state the earlier ones
 * left good enough, and the store ends with the short-name profile alone.
 */
#include "app/verification/core/suite_entries.h"

#include "../defaultselftest/check_group_harness.h"

#include "app/application/app_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SessionGroupsInOrder, LiveSettingsThenSessionArchiveThenSavedSessionsAllPass)
{
    std::vector<std::string> names;
    const app_test::CheckGroupLeftovers result = app_test::runCheckGroupInApplication(
        [&names](app::AppModel &model, const app::verification::Check &check) -> app::Task<> {
            app::Task<> live = app::verification::liveSettingsChecks(model, check);
            co_await live;
            app::Task<> archive = app::verification::sessionArchiveChecks(model, check);
            co_await archive;
            app::Task<> saved = app::verification::savedSessionsChecks(model, check);
            co_await saved;
            for (const kit::ConnectionProfile &profile : model.connections())
                names.push_back(profile.name);
        });
    app_test::expectGroupPasses(result.report);
    EXPECT_EQ(result.report.passes.size(), 10u + 9u + 7u);
    EXPECT_EQ(names, std::vector<std::string>{"A table fixture"});
    EXPECT_EQ(result.running, 0u);
}

} // namespace
