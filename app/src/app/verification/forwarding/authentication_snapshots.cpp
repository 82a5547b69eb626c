/*
 * The authentication sheet pictures (authentication_snapshots.h) and their entry
 * (core/suite_entries.h).
 */
#include "app/verification/forwarding/authentication_snapshots.h"

#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/error_value.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"
#include "app/verification/forwarding/authentication_fixture.h"
#include "app/window/sheets/authentication_prompt_presenter.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <exception>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr auto settle = 1500ms;
constexpr auto validationSettle = 150ms;
constexpr BoundedWait windDown{200, 20ms};

Task<> captureOneSheet(AppModel &model, const std::string &directory, Appearance appearance, bool server,
                       WaitSleep sleep)
{
    Task<ScriptFixture> starting = authenticationFixture(model, server, false, sleep);
    const ScriptFixture fixture = co_await starting;
    co_await sleep(settle);
    if (PromptSheet *sheet =
            fixture.controller ? fixture.controller->authenticationPrompts().alert() : nullptr)
        sheet->repaint();
    QWidget *window = fixture.controller ? fixture.controller->window() : nullptr;
    const std::string stem = server ? "authentication-server" : "authentication-local";
    Task<> capturing = capture(snapshotImagePath(directory, stem, appearance), window, true, sleep);
    co_await capturing;
    if (server) {
        insertOversizedSecret(fixture.controller);
        co_await sleep(validationSettle);
        Task<> validation = capture(snapshotImagePath(directory, "authentication-validation", appearance),
                                    fixture.controller ? fixture.controller->window() : nullptr, true, sleep);
        co_await validation;
    }
    Task<> ending = stopAndWaitForEnd(fixture.session, windDown);
    co_await ending;
}

} // namespace

Task<> captureAuthenticationSheets(AppModel &model, std::string directory, WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    makeSnapshotFolder(directory);
    for (const Appearance appearance : snapshotPasses) {
        setApplicationAppearance(appearance);
        for (const bool server : {false, true}) {
            Task<> capturing = captureOneSheet(model, directory, appearance, server, sleep);
            co_await capturing;
        }
    }
}

Task<> authenticationSnapshots(AppModel &model, const std::string &directory, bool)
{
    try {
        Task<> capturing = captureAuthenticationSheets(model, directory);
        co_await capturing;
    } catch (const std::exception &error) {
        endSnapshotFailed(error);
    }
    finishSnapshots("SNAPSHOT done " + directory);
}

} // namespace app::verification
