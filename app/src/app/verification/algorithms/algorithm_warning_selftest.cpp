/*
 * The "algorithm-warnings" and "algorithm-audit" self-tests (algorithm_warning_selftest.h) and
 * their entries (core/suite_entries.h).
 */
#include "app/verification/algorithms/algorithm_warning_selftest.h"

#include "app/application/app_model.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/algorithms/algorithm_warning_fixture.h"
#include "app/verification/algorithms/live_algorithm_warning_checks.h"
#include "app/verification/algorithms/live_algorithm_warning_fixture.h"
#include "app/verification/core/error_value.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/suite_entries.h"

#include <exception>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

// Long enough for a person to read the sheet, never unattended.
constexpr BoundedWait personWait{12000, 50ms};

// The helper's session once it has printed its answer and ended; false while it still runs.
Task<bool> cancelledByPerson(AppModel &model, WaitSleep sleep)
{
    Task<RaisedSheet> raising = raiseAlgorithmWarning(model, true, sleep);
    const RaisedSheet raised = co_await raising;
    printLine("AUDIT ready: disposable cached-key warning; Escape cancels");
    const QPointer<TerminalSession> session = raised.fixture.session;
    Task<bool> answered = waitBounded(
        personWait, [session] { return session && !session->hasChildProcess() && !session->isRunning(); },
        std::move(sleep));
    co_await answered;
    co_return session && !session->hasChildProcess() &&
        engineText(*session).find("WARNING_REPLY:0") != std::string::npos;
}

} // namespace

SheetSelftestGroups algorithmWarningGroups()
{
    return {algorithmWarningChecks, "algorithmWarningChecks", liveAlgorithmWarningChecks,
            "liveAlgorithmWarningChecks", liveAlgorithmFixtureVariable};
}

Task<> algorithmWarningSelftest(AppModel &model, bool)
{
    Task<> run = sheetSelftest(model, algorithmWarningGroups());
    co_await run;
}

Task<int> runAlgorithmWarningAudit(AppModel &model, WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    try {
        Task<bool> auditing = cancelledByPerson(model, std::move(sleep));
        const bool passed = co_await auditing;
        model.disconnectAll();
        printLine(passed ? "SELFTEST PASS" : "SELFTEST FAIL");
        co_return passed ? 0 : 1;
    } catch (const std::exception &error) {
        model.disconnectAll();
        printLine("SELFTEST FAIL: " + errorValueText(error));
    }
    co_return 1;
}

Task<> algorithmWarningAudit(AppModel &model, bool)
{
    Task<int> run = runAlgorithmWarningAudit(model);
    endRun(co_await run);
}

} // namespace app::verification
