/*
 * The algorithm-warning checks in the check-group harness against their real fake helpers: all
 * fifteen hold, in order, leaving eight windows with no session running; and with Escape taken
 * away from the sheets, exactly the Escape check fails and the group goes on to pass the rest.
 */
#include "app/verification/core/suite_entries.h"

#include "../core/sheet_key_eater.h"
#include "../defaultselftest/check_group_harness.h"

#include "app/application/app_model.h"
#include "app/window/sheets/prompt_sheet.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include <string>
#include <vector>

namespace {

const std::vector<std::string> allChecks{
    "terminal text alone cannot create a native algorithm warning (false)",
    "typed algorithm warning owns its terminal, fixed identity and explicit one-time actions (false)",
    "stale algorithm warning responses cannot accept the active decision (false)",
    "algorithm warning has keyboard focus and a safe default (false)",
    "Return cancels a native algorithm warning",
    "terminal text alone cannot create a native algorithm warning (true)",
    "typed algorithm warning owns its terminal, fixed identity and explicit one-time actions (true)",
    "stale algorithm warning responses cannot accept the active decision (true)",
    "algorithm warning has keyboard focus and a safe default (true)",
    "Escape cancels a native algorithm warning",
    "explicit Continue Once answers only its owning terminal",
    "disconnect dismisses a pending algorithm warning and reaps its helper",
    "duplicate/lost/unrequested algorithm warnings fail closed (true,false,true)",
    "duplicate/lost/unrequested algorithm warnings fail closed (false,true,true)",
    "duplicate/lost/unrequested algorithm warnings fail closed (false,false,false)",
};

TEST(AlgorithmWarningChecks, AllFifteenHoldAndLeaveEightWindowsWithNothingRunning)
{
    const app_test::CheckGroupLeftovers run =
        app_test::runCheckGroupCountingLeftovers(app::verification::algorithmWarningChecks);
    app_test::expectGroupPasses(run.report);
    EXPECT_EQ(run.report.passes, allChecks);
    EXPECT_EQ(run.windows, 8u);
    EXPECT_EQ(run.running, 0u);
}

TEST(AlgorithmWarningChecks, AnEscapeThatNeverArrivesFailsItsOwnCheckAndTheRestStillPass)
{
    app_test::SheetKeyEater eater(Qt::Key_Escape);
    const app_test::CheckGroupReport report =
        app_test::runCheckGroupUnder(app::verification::algorithmWarningChecks, eater);
    app_test::expectOnlyFailing(report, allChecks, {"Escape cancels a native algorithm warning"});
}

} // namespace
