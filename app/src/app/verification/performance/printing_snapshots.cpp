/*
 * The "printing" snapshot suite (core/suite_entries.h): a local terminal holding a short printBanner
 * asks to be printed and its print dialog, attached to the window, is captured in both
 * appearances and then cancelled, so nothing prints. A dialog that never shows is said on its own
 * line; the capture then takes its fallback window and the run still ends done.
 */
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/verification/core/key_window.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <QDialog>
#include <QPointer>

#include <string>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

constexpr BoundedWait printSheetWait{100, 50ms};
constexpr auto printSheetSettle = 500ms;

constexpr std::string_view printBanner = "\r\nTidewell terminal printing\r\nUnicode: caf\u00e9 \u754c\r\n"
                                         "A frozen copy includes screen and scrollback.\r\n";

Task<> printPanelAppearance(AppModel &model, std::string directory, Appearance appearance)
{
    setApplicationAppearance(appearance);
    model.localTerminal();
    TerminalWindowController *controller = model.terminalController();
    QPointer<QWidget> window = controller ? controller->window() : nullptr;
    if (!window)
        endRun(1);
    TerminalSession &session = controller->workspace().session();
    session.feed(printBanner);
    model.printTerminal();
    Task<bool> shown = waitBounded(printSheetWait, [&window] { return window && attachedSheet(window); });
    co_await shown;
    Task<> settled = pause(printSheetSettle);
    co_await settled;

    QPointer<QDialog> sheet = attachedSheet(window);
    if (!sheet)
        printLine("SNAPSHOT print panel missing");
    Task<> captured = capture(snapshotImagePath(directory, "print-panel", appearance), sheet, true);
    co_await captured;
    if (sheet)
        sheet->reject();
    if (window) {
        controller->workspace().session().stop();
        orderOut(*window);
    }
}

} // namespace

Task<> printingSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> passes = runAppearancePasses(directory, [&model, directory](Appearance appearance) {
        return printPanelAppearance(model, directory, appearance);
    });
    co_await passes;
}

} // namespace app::verification
