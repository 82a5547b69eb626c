/*
 * The host-key sheet suites (host_key_snapshots.h) and their entry (core/suite_entries.h).
 */
#include "app/verification/hostkeys/host_key_snapshots.h"

#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/error_value.h"
#include "app/verification/core/raised_sheet.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_modes.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/snapshot_suites.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"
#include "app/verification/hostkeys/host_key_fixture.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <exception>
#include <vector>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr auto settle = 1500ms;
constexpr BoundedWait windDown{200, 20ms};
constexpr std::string_view canonicalHost = "[2001:db8::1]";

struct SheetCases {
    std::string host;
    std::vector<bool> changed;
};

SheetCases casesForSuiteKey()
{
    if (snapshotModeFlag("hostKeySnapshots", "canonicalEndpoints", snapshotSuiteValue().value_or("")))
        return {std::string(canonicalHost), {false}};
    return {std::string(hostKeyFixtureHost), {false, true}};
}

Task<> captureOneSheet(AppModel &model, const std::string &path, bool changed, const std::string &host,
                       WaitSleep sleep)
{
    Task<ScriptFixture> starting = hostFixture(model, changed, false, host, sleep);
    const ScriptFixture fixture = co_await starting;
    releaseFixture(fixture);
    Task<QPointer<PromptSheet>> waiting = waitForHostKeySheet(fixture.controller, sleep);
    co_await waiting;
    co_await sleep(settle);
    Task<> capturing =
        capture(path, fixture.controller ? fixture.controller->window() : nullptr, true, sleep);
    co_await capturing;
    Task<> ending = stopAndWaitForEnd(fixture.session, windDown);
    co_await ending;
}

} // namespace

Task<> captureHostKeySheets(AppModel &model, std::string directory, WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    makeSnapshotFolder(directory);
    for (const Appearance appearance : snapshotPasses) {
        setApplicationAppearance(appearance);
        const SheetCases cases = casesForSuiteKey();
        for (const bool changed : cases.changed) {
            const std::string path =
                snapshotImagePath(directory, changed ? "host-key-changed" : "host-key-unknown", appearance);
            Task<> capturing = captureOneSheet(model, path, changed, cases.host, sleep);
            co_await capturing;
        }
    }
}

Task<> hostKeySnapshots(AppModel &model, const std::string &directory, bool)
{
    try {
        Task<> capturing = captureHostKeySheets(model, directory);
        co_await capturing;
    } catch (const std::exception &error) {
        endSnapshotFailed(error);
    }
    finishSnapshots("SNAPSHOT done " + directory);
}

} // namespace app::verification
