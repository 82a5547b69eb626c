/*
 * The live-settings check group in the check-group harness: ten sentences in order against a
 * real local shell and a raw /bin/sh fixture, the unsaved draft given back and nothing left
 * running; with no current session it throws before its first check.
 */
#include "app/verification/core/suite_entries.h"

#include "../defaultselftest/check_group_harness.h"

#include "app/application/app_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(LiveSettingsChecks, TenChecksHoldAndTheUnsavedDraftComesBack)
{
    std::string savedName;
    std::string host;
    const app_test::CheckGroupLeftovers result = app_test::runCheckGroupCountingLeftovers(
        [&](app::AppModel &model, const app::verification::Check &check) -> app::Task<> {
            app::Task<> checking = app::verification::liveSettingsChecks(model, check);
            co_await checking;
            savedName = model.savedName();
            host = model.draft().host;
        });
    app_test::expectGroupPasses(result.report);
    EXPECT_EQ(result.report.passes, (std::vector<std::string>{
                                        "Cancel live settings preserves session and unsaved configuration",
                                        "live settings exposes only reconfigurable categories",
                                        "invalid live settings leave engine and process unchanged",
                                        "Apply retains terminal output and the existing PTY child",
                                        "live font, title and word class reach the session",
                                        "live saved font updates native renderer",
                                        "removing a live word-class override restores Morva defaults",
                                        "Restart retains applied live settings",
                                        "ended session refuses live changes",
                                        "live encoding changes typed bytes through the original raw PTY",
                                    }));
    EXPECT_EQ(savedName, "Unsaved draft");
    EXPECT_EQ(host, "live-settings-unsaved.invalid");
    EXPECT_EQ(result.windows, 1u);
    EXPECT_EQ(result.running, 0u);
}

} // namespace
