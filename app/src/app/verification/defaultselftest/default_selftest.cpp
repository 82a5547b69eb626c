/*
 * The default self-test's frame and its second phase as data (default_selftest.h).
 */
#include "app/verification/defaultselftest/default_selftest.h"

#include "app/application/app_model.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/defaultselftest/default_selftest_second_phase.h"
#include "app/verification/defaultselftest/event_log_checks.h"
#include "app/verification/defaultselftest/font_checks.h"
#include "app/verification/defaultselftest/keypad_checks.h"
#include "app/verification/defaultselftest/selection_checks.h"
#include "app/verification/core/selftest_report.h"

#include <array>
#include <exception>
#include <optional>

namespace app::verification {

namespace {

// The second phase: its own steps between the check groups, in the order they run.
const std::array<SecondPhaseStep, 26> secondPhase{{
    {"session-log fixtures, Local Terminal translation, logging across Restart and font", sessionLogSteps},
    {"fontChecks", fontChecks},
    {"log-path failures, cursor timer and legacy-encoding steps", logPathCursorEncodingSteps},
    {"liveSettingsChecks", liveSettingsChecks},
    {"liveSizeChecks", liveSizeGroup},
    {"keypadChecks", keypadChecks},
    {"selectionChecks", selectionChecks},
    {"Backspace keyboard step", backspaceSteps},
    {"terminalInputChecks", terminalInputChecks},
    {"liveLoggingChecks", liveLoggingChecks},
    {"eventLogChecks", eventLogChecks},
    {"multipleSessionChecks", multipleSessionChecks},
    {"sessionArchiveChecks", sessionArchiveChecks},
    {"protocolChecks", protocolChecks},
    {"connectionOptionsChecks", connectionOptionsChecks},
    {"transportPreferencesChecks", transportPreferencesChecks},
    {"transportControlChecks", transportControlChecks},
    {"canonicalConnectionChecks", canonicalConnectionChecks},
    {"titleQueryChecks", titleQueryChecks},
    {"windowsImportChecks", windowsImportChecks},
    {"hostKeyChecks", hostKeyChecks},
    {"authenticationChecks", authenticationChecks},
    {"algorithmWarningChecks", algorithmWarningChecks},
    {"renderingChecks", renderingChecks},
    {"backpressureChecks", backpressureChecks},
    {"savedSessionsChecks", savedSessionsChecks},
}};

// The phases inside the one error scope: the thrown error's description, or none.
Task<std::optional<FirstPhaseEnd>> runPhases(AppModel &model, const Check &check,
                                             const SelftestPhases &phases)
{
    try {
        Task<FirstPhaseEnd> first = phases.first(model, check);
        if (co_await first == FirstPhaseEnd::controlEvent)
            co_return FirstPhaseEnd::controlEvent;
        for (const SecondPhaseStep &step : phases.second) {
            Task<> group = step.run(model, check);
            co_await group;
        }
        co_return FirstPhaseEnd::completed;
    } catch (const std::exception &error) {
        check(false, AppModel::errorDescription(error));
    }
    co_return std::nullopt;
}

} // namespace

std::span<const SecondPhaseStep> secondPhaseSteps() { return secondPhase; }

Task<int> runSelftest(AppModel &model, SelftestReport &report, SelftestPhases phases)
{
    const Check check = report.checker();
    Task<std::optional<FirstPhaseEnd>> running = runPhases(model, check, phases);
    const std::optional<FirstPhaseEnd> end = co_await running;
    if (end != FirstPhaseEnd::controlEvent)
        model.disconnectAll();
    report.printLastLine();
    co_return report.exitStatus();
}

Task<> selftest(AppModel &model, bool)
{
    SelftestReport report;
    Task<int> run = runSelftest(model, report);
    endRun(co_await run);
}

} // namespace app::verification
