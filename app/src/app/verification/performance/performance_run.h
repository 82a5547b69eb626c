/*
 * One performance run's state and its two stages before the paste phase: the start (the
 * counters, the heartbeat, the two output windows and the focused echo window) and the output
 * batch (the flood with its input samples, the batch records and the output checks).
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/selftest_report.h"
#include "app/verification/performance/performance_measures.h"
#include "app/verification/performance/performance_report.h"

#include "kit/records/terminal_options.h"

#include <QTimer>

#include <array>

class QWidget;

namespace app {

class AppModel;
class TerminalCanvas;
class TerminalSession;

namespace verification {

inline constexpr int outputWindowCount = 2;

struct PerformanceRun {
    PerformanceRun(AppModel &model, PerformanceProfile profile);

    AppModel &model;
    SelftestReport report{SelftestReport::untracedOutput()};
    double startTime = 0;
    double startCPUSeconds = 0;
    PerformanceCounters heartbeat;
    std::array<PerformanceCounters, outputWindowCount> output;
    // The paste session's: only its peak pending input is read.
    PerformanceCounters pasteCounters;
    QTimer heartbeatTimer;
    kit::TerminalOptions baseOptions;
    // Owned by their windows, which stay open until the process ends.
    std::array<TerminalSession *, outputWindowCount> outputSessions{};
    std::array<QWidget *, outputWindowCount> outputWindows{};
    std::array<TerminalCanvas *, outputWindowCount> outputCanvases{};
    TerminalSession *foreground = nullptr;
    QWidget *foregroundWindow = nullptr;
    TerminalCanvas *foregroundCanvas = nullptr;
    int batch = 0; // counted from 0
    // The profile and every list the report carries, filled as the run goes.
    PerformanceResults results;

    void check(bool passed, const std::string &sentence) { report.check(passed, sentence); }
};

// "PERFORMANCE_PID", the start measurements, the heartbeat, the windows and their sessions;
// the large profiles' grid check. Throws the run's ProfileError sentences and launch errors.
Task<> startPerformanceRun(PerformanceRun &run);

// One batch for run.batch: both output children launched, the flood and its input samples,
// the batch records and the output checks.
Task<> runOutputBatch(PerformanceRun &run);

// A session with neither a child nor a running state.
bool isReaped(const TerminalSession &session);

// A fixture child under "/usr/bin/python3 -u -c <program> <arguments...>" with the launch's
// defaults, in the model's storage folder.
void launchFixture(const AppModel &model, TerminalSession &session, const std::string &program,
                   std::vector<std::string> arguments, std::string title);

} // namespace verification
} // namespace app
