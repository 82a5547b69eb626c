/*
 * The imported resize opt-in checks in the check-group harness, against the built connection
 * helper on the serial fixture: the preview sentence and one sentence per imported session, in
 * order, both sessions saved, and no session left running.
 */
#include "../defaultselftest/check_group_harness.h"

#include "app/application/app_model.h"
#include "app/verification/core/suite_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(ApplicationResizeImport, TheOptedInSessionFollowsTheRequestAndTheDefaultOneStays)
{
    std::vector<std::string> saved;
    const app_test::CheckGroupLeftovers result = app_test::runCheckGroupCountingLeftovers(
        [&saved](app::AppModel &model, const app::verification::Check &check) -> app::Task<> {
            std::filesystem::create_directories(model.dataFolder());
            app::Task<> checks = app::verification::applicationResizeImportChecks(model, check);
            co_await checks;
            for (const kit::ConnectionProfile &profile : model.connections())
                saved.push_back(profile.name);
        });
    app_test::expectGroupPasses(result.report);
    EXPECT_EQ(
        result.report.passes,
        (std::vector<std::string>{
            "Registry preview reports the opt-in and malformed sibling without saving or exposing "
            "rejected data",
            "ResizeAllowed processes an application request with its imported policy and PTY at 66\u00D718",
            "ResizeDefault processes an application request with its imported policy and PTY at "
            "80\u00D724"}));
    std::ranges::sort(saved);
    EXPECT_EQ(saved, (std::vector<std::string>{"ResizeAllowed", "ResizeDefault"}));
    EXPECT_EQ(result.windows, 2u);
    EXPECT_EQ(result.running, 0u);
}

} // namespace
