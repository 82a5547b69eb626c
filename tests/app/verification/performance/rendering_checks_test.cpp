/*
 * The idle-repaint check group in the check-group harness: both sentences hold on the real
 * pacing of a shown child-less window, which stays open.
 */
#include "app/verification/core/suite_entries.h"

#include "../defaultselftest/check_group_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(RenderingChecks, AnIdleTerminalSettlesAndNewOutputStillPaints)
{
    const app_test::CheckGroupLeftovers result = app_test::runCheckGroupCountingLeftovers(
        [](app::AppModel &model, const app::verification::Check &check) -> app::Task<> {
            app::Task<> checking = app::verification::renderingChecks(model, check);
            co_await checking;
        });
    app_test::expectGroupPasses(result.report);
    EXPECT_EQ(result.report.passes,
              (std::vector<std::string>{"an idle terminal does not sustain a polling/repaint feedback loop",
                                        "new output still invalidates and paints a settled terminal"}));
    EXPECT_EQ(result.windows, 1u);
}

} // namespace
