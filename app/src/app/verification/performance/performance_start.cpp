/*
 * The start of a performance run (performance_run.h): the counters and the heartbeat, two output
 * windows whose sessions are launched by each batch, and the focused window of the echo child.
 */
#include "app/application/app_model.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/find_canvas.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/performance/performance_programs.h"
#include "app/verification/performance/performance_run.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

#include <unistd.h>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr QSize largeContentSize(1280, 880);
constexpr int secondWindowDrop = 80;

kit::TerminalOptions savelinesOptions()
{
    kit::TerminalOptions options;
    options.setValue(kit::TerminalValue::savelines, 1000);
    return options;
}

QWidget *currentWindow(const AppModel &model, const char *missing)
{
    TerminalWindowController *controller = model.terminalController();
    QWidget *window = controller ? controller->window() : nullptr;
    require(window != nullptr, missing);
    return window;
}

// Window 1 in the top-left corner of the screen's free area, window 2 in its top-right corner
// (its left edge when the area is narrower) and lower.
void placeLargeWindow(QWidget &window, int index)
{
    setContentSize(window, largeContentSize);
    const QScreen *screen = window.screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const int x =
        index == 0 ? area.left() : std::max(area.left(), area.right() + 1 - window.frameGeometry().width());
    window.move(x, area.top() + secondWindowDrop * index);
}

void openOutputWindow(PerformanceRun &run, int index)
{
    kit::TerminalOptions options = run.baseOptions;
    if (run.results.profile.large)
        options.font = kit::TerminalFont{"Menlo-Regular", 9};
    auto session = std::make_unique<TerminalSession>(options);
    session->tickProbe = tickProbe(run.output[index]);
    run.outputSessions[index] = session.get();
    run.model.replace(std::move(session), nullptr);
    QWidget *window = currentWindow(run.model, "Missing output performance fixture window");
    window->setWindowTitle(QString("Output performance fixture %1").arg(index + 1));
    if (run.results.profile.large)
        placeLargeWindow(*window, index);
    run.outputWindows[index] = window;
}

Task<> openForegroundWindow(PerformanceRun &run)
{
    auto session = std::make_unique<TerminalSession>(run.baseOptions);
    launchFixture(run.model, *session, echoProgram(), {}, "Input performance fixture");
    run.foreground = session.get();
    run.model.replace(std::move(session), nullptr);
    run.foregroundWindow = currentWindow(run.model, "Performance window missing");
    co_await waitForEngineText(*run.foreground, "QUIET_READY", {100, 20ms});
    run.foregroundCanvas = findCanvas(run.foregroundWindow, run.foreground);
    require(run.foregroundCanvas != nullptr, "Performance canvas missing");
    focusView(*run.foregroundWindow, *run.foregroundCanvas);
    co_await pause(200ms);
}

void findOutputCanvases(PerformanceRun &run)
{
    for (int index = 0; index < outputWindowCount; ++index) {
        run.outputCanvases[index] = findCanvas(run.outputWindows[index], run.outputSessions[index]);
        require(run.outputCanvases[index] != nullptr, "Missing output performance canvas");
    }
}

void checkLargeGrids(PerformanceRun &run)
{
    const bool wide =
        std::all_of(run.outputSessions.begin(), run.outputSessions.end(),
                    [](const TerminalSession *s) { return s->columns() >= 180 && s->rows() >= 50; });
    run.check(wide, "large fixture opens two grids of at least 180 columns by 50 rows");
}

} // namespace

PerformanceRun::PerformanceRun(AppModel &owner, PerformanceProfile profile)
    : model(owner), heartbeat{0, 0, 0, 0, uptimeSeconds()}, baseOptions(savelinesOptions())
{
    results.profile = std::move(profile);
    for (PerformanceCounters &counters : output)
        counters.lastHeartbeat = uptimeSeconds();
}

bool isReaped(const TerminalSession &session) { return !session.hasChildProcess() && !session.isRunning(); }

void launchFixture(const AppModel &model, TerminalSession &session, const std::string &program,
                   std::vector<std::string> arguments, std::string title)
{
    LaunchRequest request;
    request.path = "/usr/bin/python3";
    request.arguments = {"-u", "-c", program};
    request.title = std::move(title);
    request.storageDirectory = model.storageDirectory();
    request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());
    session.launch(request);
}

Task<> startPerformanceRun(PerformanceRun &run)
{
    printLine("PERFORMANCE_PID " + std::to_string(getpid()));
    run.startTime = uptimeSeconds();
    run.startCPUSeconds = cpuSeconds();
    run.results.initialResidentBytes = residentBytes();
    run.heartbeatTimer.setTimerType(Qt::PreciseTimer);
    run.heartbeatTimer.setInterval(16ms);
    QObject::connect(&run.heartbeatTimer, &QTimer::timeout,
                     [&run] { run.heartbeat.recordHeartbeat(uptimeSeconds()); });
    run.heartbeatTimer.start();
    for (int index = 0; index < outputWindowCount; ++index)
        openOutputWindow(run, index);
    co_await openForegroundWindow(run);
    findOutputCanvases(run);
    if (run.results.profile.large)
        checkLargeGrids(run);
}

} // namespace app::verification
