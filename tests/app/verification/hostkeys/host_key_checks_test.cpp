/*
 * The host-key checks in the check-group harness against their real fake helpers: all thirteen
 * hold, in order, leaving eight windows with no session running; and with Return taken away
 * from the sheets, exactly the Return check fails and the group goes on to pass the rest.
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
    "terminal prompt text alone cannot create a native host-key decision",
    "unknown-host sheet belongs to its terminal and defaults to Cancel",
    "a stale native decision cannot accept the pending host key",
    "host-key sheet owns keyboard focus before Return",
    "Return cancels the native host-key sheet and reaps its helper",
    "typed upstream warning selects the changed-key alert",
    "changed-key sheet owns keyboard focus before Escape",
    "Escape cancels changed-key verification",
    "native host-key button 1 sends its request-bound decision",
    "native host-key button 2 sends its request-bound decision",
    "a host-key decision affects its owner while another terminal remains running",
    "disconnect dismisses an outstanding host-key sheet and reaps its helper",
    "duplicate private requests fail closed without leaving a stale sheet",
};

TEST(HostKeyChecks, AllThirteenHoldAndLeaveEightWindowsWithNothingRunning)
{
    const app_test::CheckGroupLeftovers run =
        app_test::runCheckGroupCountingLeftovers(app::verification::hostKeyChecks);
    app_test::expectGroupPasses(run.report);
    EXPECT_EQ(run.report.passes, allChecks);
    EXPECT_EQ(run.windows, 8u);
    EXPECT_EQ(run.running, 0u);
}

TEST(HostKeyChecks, AReturnThatNeverArrivesFailsItsOwnCheckAndTheRestStillPass)
{
    app_test::SheetKeyEater eater(Qt::Key_Return);
    const app_test::CheckGroupReport report =
        app_test::runCheckGroupUnder(app::verification::hostKeyChecks, eater);
    app_test::expectOnlyFailing(report, allChecks,
                                {"Return cancels the native host-key sheet and reaps its helper"});
}

} // namespace
