/*
 * A family's sheet self-test (sheet_selftest.h).
 */
#include "app/verification/core/sheet_selftest.h"

#include "app/application/app_model.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_report.h"

#include "kit/base/profile_error.h"

#include <cstdlib>
#include <exception>

namespace app::verification {

namespace {

// One group inside its own error scope: false when it threw.
Task<bool> runGroup(AppModel &model, const Check &check, SelftestGroup group, const std::string &name)
{
    try {
        if (!group)
            throw kit::ProfileError("not implemented: " + name);
        Task<> running = group(model, check);
        co_await running;
        co_return true;
    } catch (const std::exception &error) {
        check(false, AppModel::errorDescription(error));
    }
    co_return false;
}

} // namespace

Task<int> runSheetSelftest(AppModel &model, SelftestReport &report, SheetSelftestGroups groups)
{
    const Check check = report.checker();
    Task<bool> checking = runGroup(model, check, groups.checks, groups.checksName);
    const bool checksPassed = co_await checking;
    if (checksPassed && !groups.liveVariable.empty() && std::getenv(groups.liveVariable.c_str())) {
        Task<bool> live = runGroup(model, check, groups.live, groups.liveName);
        co_await live;
    }
    model.disconnectAll();
    report.printLastLine();
    co_return report.exitStatus();
}

Task<> sheetSelftest(AppModel &model, SheetSelftestGroups groups)
{
    SelftestReport report(SelftestReport::untracedOutput());
    Task<int> run = runSheetSelftest(model, report, std::move(groups));
    endRun(co_await run);
}

} // namespace app::verification
