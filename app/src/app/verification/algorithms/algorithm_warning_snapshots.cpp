/*
 * The algorithm-warning sheet pictures (algorithm_warning_snapshots.h) and their entry
 * (core/suite_entries.h).
 */
#include "app/verification/algorithms/algorithm_warning_snapshots.h"

#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/algorithms/algorithm_warning_fixture.h"
#include "app/verification/core/error_value.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <exception>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr auto settle = 1500ms;
constexpr auto settledAgain = 1200ms;
constexpr BoundedWait windDown{200, 20ms};

// The dark cached-key sheet is taken twice: the second shows it once every animation is done.
bool alsoSettled(bool cached, Appearance appearance) { return cached && appearance == Appearance::dark; }

QWidget *windowOf(const ScriptFixture &fixture)
{
    return fixture.controller ? fixture.controller->window() : nullptr;
}

Task<> captureOneSheet(AppModel &model, const std::string &directory, bool cached, Appearance appearance,
                       WaitSleep sleep)
{
    Task<RaisedSheet> raising = raiseAlgorithmWarning(model, cached, sleep);
    const RaisedSheet raised = co_await raising;
    const ScriptFixture &fixture = raised.fixture;
    co_await sleep(settle);
    const std::string stem = cached ? "algorithm-warning-cached-key" : "algorithm-warning-algorithm";
    Task<> capturing =
        capture(snapshotImagePath(directory, stem, appearance), windowOf(fixture), true, sleep);
    co_await capturing;
    if (alsoSettled(cached, appearance)) {
        co_await sleep(settledAgain);
        Task<> again = capture(directory + "/algorithm-warning-cached-key-dark-settled.png",
                               windowOf(fixture), true, sleep);
        co_await again;
    }
    Task<> ending = stopAndWaitForEnd(fixture.session, windDown);
    co_await ending;
}

} // namespace

Task<> captureAlgorithmWarningSheets(AppModel &model, std::string directory, WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    makeSnapshotFolder(directory);
    for (const Appearance appearance : snapshotPasses) {
        setApplicationAppearance(appearance);
        for (const bool cached : {false, true}) {
            Task<> capturing = captureOneSheet(model, directory, cached, appearance, sleep);
            co_await capturing;
        }
    }
}

Task<> algorithmWarningSnapshots(AppModel &model, const std::string &directory, bool)
{
    try {
        Task<> capturing = captureAlgorithmWarningSheets(model, directory);
        co_await capturing;
    } catch (const std::exception &error) {
        endSnapshotFailed(error);
    }
    finishSnapshots("SNAPSHOT done " + directory);
}

} // namespace app::verification
