/*
 * The saved-sessions check group in the check-group harness, on a whole application whose
 * configuration window is shown: seven sentences in order with the real helper failing on its
 * missing serial device, the store left with the short-name profile alone.
 */
#include "app/verification/core/suite_entries.h"

#include "../defaultselftest/check_group_harness.h"

#include "app/application/app_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SavedSessionsChecks, SevenChecksHoldAndLeaveTheShortNameProfileAlone)
{
    std::vector<kit::ConnectionProfile> left;
    const app_test::CheckGroupLeftovers result = app_test::runCheckGroupInApplication(
        [&left](app::AppModel &model, const app::verification::Check &check) -> app::Task<> {
            app::Task<> checking = app::verification::savedSessionsChecks(model, check);
            co_await checking;
            left = model.connections();
        });
    app_test::expectGroupPasses(result.report);
    EXPECT_EQ(result.report.passes,
              (std::vector<std::string>{
                  "saved-session rows retain the configured native height, including very long names",
                  "native Default Settings selection updates the model and saved name",
                  "native Down-arrow navigation selects the saved session and updates its name",
                  "programmatic selection reaches the native table and long names retain full tooltips",
                  "native double-action opens the currently selected saved profile",
                  "double-action's disposable missing-device helper reaps normally",
                  "removing the selected saved session clears native and model selection together",
              }));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name, "A table fixture");
    EXPECT_EQ(result.windows, 1u) << "the long-name profile's window stays open";
    EXPECT_EQ(result.running, 0u);
}

} // namespace
