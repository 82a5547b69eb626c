/*
 * The "window-level" self-test's later phases (window_level_run.h), from the state its first six
 * leave: a live change off and on again keeps the child, a sheet attaches to the floating window,
 * an ended terminal and its captured Restart keep the level against the draft, closing both
 * windows releases the configuration window, and a failed serial Open floats with the helper's
 * diagnostic until it is closed.
 */
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/windowbehaviour/typed_window_requests.h"
#include "app/verification/windowbehaviour/window_level_run.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr const char *missingLevelDevice = "/dev/cu.kestrune-level-nonexistent";

Task<bool> floats(QPointer<TerminalHostWindow> window)
{
    Task<bool> raised = waitBounded({30, 20ms}, [window] { return isFloating(window); });
    co_return co_await raised;
}

// Phase 7: the same child still prints and reads after the live changes; turning the policy on
// again floats the window.
Task<> liveChangeKeepsChild(AppModel &model, WindowLevelRun run)
{
    run.firstSession->input("printf 'STILL_%s_ALIVE\\n' LEVEL\r");
    Task<bool> shown = markerShown(*run.firstSession, "STILL_LEVEL_ALIVE", {100, 20ms});
    co_await shown;
    const std::string text = engineText(run.firstSession);
    require(containsText(text, "WINDOW_LEVEL_READY") && containsText(text, "STILL_LEVEL_ALIVE"),
            "Live window-level change lost output or PTY input");
    applyLive(model, keepOnTop(true));
    Task<bool> raised = floats(run.firstWindow);
    co_await raised;
    require(isFloating(run.firstWindow), "Live enable did not float");
}

// Phase 8: a window-modal sheet on the floating window is attached to it, then ended.
void sheetAttaches(const WindowLevelRun &run)
{
    const QPointer<PromptSheet> sheet =
        new PromptSheet(run.firstWindow, SheetStyle::informational, "Disposable window-level sheet", "");
    sheet->addButton("Cancel", 0);
    sheet->begin();
    const bool attached =
        attachedSheet(run.firstWindow) == sheet.data() && sheet->parentWidget() == run.firstWindow.data();
    sheet->done(0);
    require(attached, "Native sheet detached from floating owner");
}

// Phase 9: the ended terminal keeps its level, Restart takes the captured policy against the
// draft, and closing both windows lets the configuration window down.
Task<> restartAndClose(AppModel &model, WindowLevelRun run)
{
    run.firstSession->stop();
    Task<> ended = mousePresetWait(*run.firstSession);
    co_await ended;
    require(isFloating(run.firstWindow), "Ended terminal lost its saved level");

    editDraftKeepOnTop(model, false);
    model.activate(*run.first);
    model.reconnect();
    const QPointer<TerminalSession> restarted = &run.first->workspace().session();
    require(restarted != run.firstSession && restarted->options().keepWindowOnTop &&
                isFloating(run.firstWindow) && run.firstWindow->frameGeometry() == run.recordedFrame &&
                isNormal(windowOf(run.duplicate)),
            "Captured Restart lost level, reused child or changed another window");

    const QPointer<TerminalSession> duplicated = &run.duplicate->workspace().session();
    restarted->stop();
    duplicated->stop();
    Task<> restartedEnded = mousePresetWait(*restarted);
    co_await restartedEnded;
    Task<> duplicateEnded = mousePresetWait(*duplicated);
    co_await duplicateEnded;
    run.firstWindow->close();
    windowOf(run.duplicate)->close();
    require(isNormal(model.configurationWindow()),
            "Closing final floating window left Configuration elevated");
    printLine(
        "PASS save/load/defaults, actual floating/normal windows, captured duplicate/Restart, live "
        "Cancel/Apply, PTY/output/geometry isolation, Event Log, attached native sheet and level cleanup");
}

// Phase 10: a serial Open of a missing device floats, keeps the helper's diagnostic once it has
// ended, and its close leaves no terminal window and a normal configuration window.
Task<> failedOpen(AppModel &model, kit::ConnectionProfile serial)
{
    serial.selectProtocol(kit::ConnectionKind::serial);
    serial.host = missingLevelDevice;
    serial.closeOnExit = kit::CloseOnExit::never;
    const bool opened = model.connect(serial);
    const QPointer<TerminalWindowController> failed = model.terminalController();
    require(opened && failed && isFloating(windowOf(failed)), "Open lost saved level");
    const QPointer<TerminalSession> session = &failed->workspace().session();
    Task<> ended = mousePresetWait(*session);
    co_await ended;
    require(containsText(engineText(session), "kestrune-level-nonexistent") && isFloating(windowOf(failed)),
            "Failed Open did not retain diagnostic/level");
    windowOf(failed)->close();
    require(model.terminalWindows().empty() && isNormal(model.configurationWindow()),
            "Failed terminal close left an elevated Configuration");
    printLine(
        "PASS Open retains floating failed-terminal output; last close returns Configuration to normal");
}

} // namespace

Task<> windowLevelRestartChecks(AppModel &model, WindowLevelRun run)
{
    Task<> live = liveChangeKeepsChild(model, run);
    co_await live;
    sheetAttaches(run);
    Task<> restarted = restartAndClose(model, run);
    co_await restarted;
    Task<> opened = failedOpen(model, run.levelProfile);
    co_await opened;
}

} // namespace app::verification
