/*
 * The ends of a snapshot scenario and of a self-test reporting on its last line (scenario_end.h).
 */
#include "app/verification/core/scenario_end.h"

#include "app/application/app_model.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace app::verification {

std::string orderScenarioFinishLine(std::string_view word, bool full, std::string_view directory)
{
    const char *checks = full ? "lifecycle and warning checks" : "remaining visual checks";
    return "PASS " + std::string(word) + " " + checks + "; SNAPSHOT done " + std::string(directory);
}

void failSnapshotScenario(AppModel &model, std::string_view text)
{
    model.disconnectAll();
    printLine("FAIL " + std::string(text));
    endRun(1);
}

// Over pointers taken first: a close may remove its window from the list.
void closeTerminalWindows(const AppModel &model)
{
    std::vector<QPointer<QWidget>> windows;
    for (const auto &controller : model.terminalWindows())
        windows.emplace_back(controller->window());
    for (const QPointer<QWidget> &window : windows)
        if (window)
            window->close();
}

namespace {

Task<std::string> closedBy(Task<> scenario, std::string closingLine)
{
    co_await scenario;
    co_return closingLine;
}

} // namespace

Task<> concludeSnapshotScenario(AppModel &model, Task<> scenario, std::string closingLine)
{
    Task<> concluded = concludeSnapshotScenario(model, closedBy(std::move(scenario), std::move(closingLine)));
    co_await concluded;
}

Task<> concludeSnapshotScenario(AppModel &model, Task<std::string> scenario)
{
    std::string closingLine;
    try {
        closingLine = co_await scenario;
    } catch (const std::exception &error) {
        failSnapshotScenario(model, AppModel::errorDescription(error));
    }
    finishSnapshots(closingLine);
}

Task<> concludeSelftestScenario(AppModel &model, Task<> scenario)
{
    std::string lastLine = "SELFTEST PASS";
    int status = 0;
    try {
        co_await scenario;
    } catch (const std::exception &error) {
        lastLine = "SELFTEST FAIL " + AppModel::errorDescription(error);
        status = 1;
    }
    model.disconnectAll();
    printLine(lastLine);
    endRun(status);
}

} // namespace app::verification
