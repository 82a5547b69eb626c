/*
 * The "performance" self-test: two output batches each followed by a resident sample, the
 * paste back-pressure phase, every child reaped, the nine budget rows, the report and the
 * verdict. Any error thrown on the way ends the run through the one failure path.
 */
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/bounded_wait.h"
#include "app/verification/core/report_text.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/performance/performance_programs.h"
#include "app/verification/performance/performance_run.h"
#include "app/window/terminal_window_controller.h"

#include <QSysInfo>
#include <QWidget>

#include <algorithm>
#include <memory>

#include <unistd.h>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr long long pasteBytes = 2097152;
#ifdef __SANITIZE_ADDRESS__
constexpr bool addressSanitizerBuild = true;
#else
constexpr bool addressSanitizerBuild = false;
#endif
constexpr int batchCount = 2;

Task<> waitForWindowChildren(const AppModel &model)
{
    Task<bool> reaped = waitBounded({100, 20ms}, [&model] { return !anyWindowHasChild(model); });
    co_await reaped;
}

struct PasteOutcome {
    bool resultSeen = false;
    bool reaped = false;
    TerminalSession *session = nullptr;
};

Task<> pastePhase(PerformanceRun &run, PasteOutcome &outcome)
{
    run.heartbeatTimer.stop();
    auto owned = std::make_unique<TerminalSession>(run.baseOptions);
    TerminalSession &session = *owned;
    outcome.session = &session;
    run.pasteCounters.lastHeartbeat = uptimeSeconds();
    session.tickProbe = tickProbe(run.pasteCounters);
    const std::string text(static_cast<std::size_t>(pasteBytes), 'P');
    const std::string expected = "PASTE_RESULT:" + sha256Hex(text);
    launchFixture(run.model, session, pasteProgram(pasteBytes), {}, "Backpressure fixture");
    run.model.replace(std::move(owned), nullptr);
    co_await waitForEngineText(session, "PASTE_READY", {100, 20ms});
    const double start = uptimeSeconds();
    session.paste(text);
    run.results.pasteCallSeconds = uptimeSeconds() - start;
    Task<bool> exited = waitBounded({1800, 20ms}, [&session] { return isReaped(session); });
    outcome.reaped = co_await exited;
    const std::string transcript = engineText(session);
    outcome.resultSeen = transcript.find(expected) != std::string::npos;
    if (!outcome.resultSeen)
        printLine("PASTE transcript: " + quotedText(transcript)); // escaped, so one line
}

Task<bool> stopEverySession(PerformanceRun &run, const PasteOutcome &paste)
{
    run.foreground->stop();
    run.model.disconnectAll();
    co_await waitForWindowChildren(run.model);
    co_return isReaped(*run.foreground) && isReaped(*paste.session) &&
        std::all_of(run.outputSessions.begin(), run.outputSessions.end(),
                    [](const TerminalSession *session) { return isReaped(*session); });
}

// Also keeps the maximum tick and the peak pending input for the report.
BudgetInputs budgetInputs(PerformanceRun &run, const PasteOutcome &paste, bool allReaped)
{
    PerformanceResults &results = run.results;
    results.maximumTick = std::max(run.output[0].maximumTick, run.output[1].maximumTick);
    results.peakPendingInput = run.pasteCounters.peakPending;
    BudgetInputs budgets;
    budgets.pasteResultSeen = paste.resultSeen;
    budgets.pasteReaped = paste.reaped;
    budgets.allReaped = allReaped;
    budgets.latencies = results.latencies;
    budgets.maximumTick = results.maximumTick;
    budgets.maximumRunLoopGapMilliseconds = largestOf(results.batchRunLoopGapMilliseconds);
    budgets.peakPendingInput = results.peakPendingInput;
    budgets.batchResidentBytes = results.batchResidentBytes;
    budgets.baseline = results.profile.baseline;
    budgets.residentGrowthEnforced = !addressSanitizerBuild;
    return budgets;
}

void fillReportValues(PerformanceRun &run)
{
    PerformanceResults &results = run.results;
    results.backingScale = run.foregroundWindow->devicePixelRatioF();
    results.cpuSeconds = cpuSeconds() - run.startCPUSeconds;
    results.durationSeconds = uptimeSeconds() - run.startTime;
    results.failures = run.report.failures();
    results.finalResidentBytes = residentBytes();
    results.os =
        (QSysInfo::prettyProductName() + " (kernel " + QSysInfo::kernelVersion() + ")").toStdString();
    for (int index = 0; index < outputWindowCount; ++index) {
        const TerminalSession &session = *run.outputSessions[index];
        results.outputGrids[index] = QSize(session.columns(), session.rows());
        results.outputWindowPoints[index] = contentSize(*run.outputWindows[index]);
    }
    results.processors = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
}

void emitReport(PerformanceRun &run)
{
    fillReportValues(run);
    const QJsonObject report = performanceReport(run.results);
    if (const std::optional<std::string> path = environmentValue("APP_PERFORMANCE_REPORT"))
        writePerformanceReport(report, *path);
    printLine(performanceLine(report));
}

Task<> performanceRun(PerformanceRun &run)
{
    co_await startPerformanceRun(run);
    for (run.batch = 0; run.batch < batchCount; ++run.batch) {
        co_await runOutputBatch(run);
        co_await pause(200ms);
        run.results.batchResidentBytes.push_back(residentBytes());
    }
    PasteOutcome paste;
    co_await pastePhase(run, paste);
    Task<bool> stopping = stopEverySession(run, paste);
    const bool allReaped = co_await stopping;
    for (const BudgetRow &row : budgetRows(budgetInputs(run, paste, allReaped)))
        run.check(row.passed, row.sentence);
    emitReport(run);
}

[[noreturn]] void endWithVerdict(const PerformanceRun &run)
{
    run.report.printLastLine();
    endRun(run.report.exitStatus());
}

} // namespace

Task<> performanceSelftest(AppModel &model, bool)
{
    auto run = std::make_unique<PerformanceRun>(
        model, performanceProfile(environmentValue("APP_PERFORMANCE_PROFILE"),
                                  environmentValue("APP_PERFORMANCE_BASELINE")));
    std::optional<std::string> failure;
    try {
        co_await performanceRun(*run);
    } catch (const std::exception &error) {
        failure = error.what();
    }
    if (!failure)
        endWithVerdict(*run);
    run->heartbeatTimer.stop();
    run->check(false, *failure);
    model.disconnectAll();
    co_await waitForWindowChildren(model);
    printLine("SELFTEST FAIL");
    endRun(1);
}

} // namespace app::verification
