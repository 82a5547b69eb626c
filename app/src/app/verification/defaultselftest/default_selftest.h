/*
 * The default self-test: what a verification run does when APP_SELFTEST_SUITE names no suite.
 * One report (selftest_report.h) counts the failed checks of the first phase
 * (default_selftest_first_phase.h) and of the second phase, whose own steps
 * (default_selftest_second_phase.h) and 25 check groups run in a fixed order. Any thrown error
 * becomes one failed check with its description and skips the rest. The end stops every terminal
 * window's session and prints "SELFTEST PASS" or "SELFTEST FAIL"; the early end for
 * "control-event" stops only the PTY test session.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/check.h"
#include "app/verification/defaultselftest/default_selftest_first_phase.h"

#include <functional>
#include <span>
#include <string_view>

namespace app {

class AppModel;

namespace verification {

class SelftestReport;

using CheckGroup = Task<> (*)(AppModel &model, const Check &check);

// One step or check group of the second phase, in the order they run.
struct SecondPhaseStep {
    std::string_view name;
    CheckGroup run;
};

std::span<const SecondPhaseStep> secondPhaseSteps();

// The run's phases, replaceable so the frame can be tried on phases of a test's own.
struct SelftestPhases {
    std::function<Task<FirstPhaseEnd>(AppModel &, const Check &)> first = firstPhase;
    std::span<const SecondPhaseStep> second = secondPhaseSteps();
};

// The run without ending the process: answers its exit status, after the last line.
Task<int> runSelftest(AppModel &model, SelftestReport &report, SelftestPhases phases = {});

} // namespace verification
} // namespace app
