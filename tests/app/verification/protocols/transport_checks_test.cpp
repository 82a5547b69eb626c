/*
 * The transport preference and transport control check groups in the check-group harness: each
 * reports its sentences in order and all hold, the preference group leaving Default Settings
 * blank and no session running, the control group leaving no terminal window behind.
 */
#include "app/verification/core/suite_entries.h"

#include "../defaultselftest/check_group_harness.h"

#include "app/application/app_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(TransportPreferencesChecks, SixChecksHoldInOrderAndDefaultSettingsEndBlank)
{
    std::optional<kit::ConnectionOptions> defaultsAfter;
    const app_test::CheckGroupLeftovers result = app_test::runCheckGroupCountingLeftovers(
        [&defaultsAfter](app::AppModel &model, const app::verification::Check &check) -> app::Task<> {
            co_await app::verification::transportPreferencesChecks(model, check);
            defaultsAfter = model.defaultSettings().connectionOptions();
        });
    app_test::expectGroupPasses(result.report);
    const std::vector<std::string> expected{
        "explicit transport preferences survive Save/Load/reload",
        "explicit transport preferences survive portable archives",
        "transport preferences fixture uses saved-session format 32",
        "saved transport defaults are restored in new configurations",
        "Restart retains launched transport preferences despite draft edits",
        "inactive serial transport preferences do not prevent ordinary helper failure/reap",
    };
    EXPECT_EQ(result.report.passes, expected);
    EXPECT_EQ(defaultsAfter, kit::ConnectionOptions());
    EXPECT_EQ(result.running, 0u);
}

TEST(TransportControlChecks, FiveChecksHoldAndReturnOpensNoWindow)
{
    const app_test::CheckGroupLeftovers result = app_test::runCheckGroupInApplication(
        [](app::AppModel &model, const app::verification::Check &check) -> app::Task<> {
            app::Task<> checking = app::verification::transportControlChecks(model, check);
            co_await checking;
        });
    app_test::expectGroupPasses(result.report);
    const std::vector<std::string> expected{
        "native numeric field commits zero as explicit keepalive Off",
        "clearing the native numeric field restores inherited keepalives",
        "native typing updates the selected terminal type",
        "clearing terminal type restores backend inheritance",
        "Return with an invalid terminal type retains Configuration and reports repair guidance before "
        "launching "
        "a helper",
    };
    EXPECT_EQ(result.report.passes, expected);
    EXPECT_EQ(result.windows, 0u);
}

} // namespace
