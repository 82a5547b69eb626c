/*
 * The "backpressure" self-test and snapshot suites (core/suite_entries.h): the back-pressure
 * check group with a report of its own, and the input-capacity preview, a window whose session
 * has just refused an oversized paste with a local rendering preview below the child's output,
 * captured in both appearances and proved drawn row by row from each capture.
 */
#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/verification/clipboard/mouse_fixtures.h"
#include "app/verification/core/error_value.h"
#include "app/verification/core/find_canvas.h"
#include "app/verification/core/light_pixels.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/sheet_selftest.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <QWidget>

#include <array>
#include <memory>
#include <string_view>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

constexpr std::string_view previewCommand =
    "printf 'Input capacity preview\\r\\n\\r\\nOversized paste remains unsent.\\r\\n'; sleep 30";
constexpr std::string_view previewMarker = "Oversized paste remains unsent.";
constexpr std::size_t oversizedPasteBytes = 4194305;
constexpr BoundedWait markerWait{100, 20ms};
constexpr std::chrono::milliseconds previewSettle = 250ms;
// The rows that hold text once the preview is below the child's three lines.
constexpr std::array<int, 9> checkedRows{0, 2, 4, 5, 6, 7, 8, 9, 10};
constexpr int checkedColumns = 50;

// Fed as if the child had sent it: styles, combining and wide characters, an emoji sequence
// and three 9-column fields.
constexpr std::string_view renderingPreview =
    "\r\n"
    "Rendering preview (not remote output)\r\n"
    "\x1b[1mBold ASCII 0123456789\x1b[0m\r\n"
    "\x1b[4mUnderlined\x1b[0m  \x1b[2mDim\x1b[0m  \x1b[9mStrike\x1b[0m  \x1b[31mRed\x1b[0m\r\n"
    "\x1b[44;37mBlue background\x1b[0m  \x1b[7mReverse\x1b[0m\r\n"
    "Unicode: caf\u00e9 \u754c e\u0301 \U0001F469\u200D\U0001F4BB\r\n"
    "|123456789|123456789|123456789|\r\n"
    "|ASCII    |\u754c       |emoji \U0001F44B |\r\n";

TerminalSession &showPreview(AppModel &model)
{
    try {
        return showFixture(
            model, kit::TerminalOptions(),
            shellRequest(model, {"-c", std::string(previewCommand)}, "Input capacity preview"));
    } catch (const std::exception &error) {
        endSnapshotFailed(error);
    }
}

Task<> capturePreview(AppModel &model, const std::string &directory, Appearance appearance)
{
    setApplicationAppearance(appearance);
    TerminalSession &session = showPreview(model);
    session.paste(std::string(oversizedPasteBytes, 'X'));
    Task<> marked = waitForEngineText(session, previewMarker, markerWait);
    co_await marked;
    session.feed(renderingPreview);
    co_await pause(previewSettle);

    const TerminalWindowController *controller = model.terminalController();
    QWidget *window = controller ? controller->window() : nullptr;
    const TerminalCanvas *canvas = window ? findCanvas(window, &session) : nullptr;
    if (!canvas) {
        printErrorLine("input capacity preview: no current terminal window or canvas");
        endRun(1);
    }
    const std::string path = snapshotImagePath(directory, "paste-limit", appearance);
    Task<> captured = capture(path, window, true);
    co_await captured;
    for (const int row : checkedRows) {
        if (!screenshotHasLightPixels(path, canvasRowInWindow(*canvas, *window, row, checkedColumns),
                                      *window)) {
            printLine("SNAPSHOT failed: terminal row " + std::to_string(row) +
                      " missing from window capture");
            endRun(1);
        }
    }
    session.stop();
}

} // namespace

Task<> backpressureSelftest(AppModel &model, bool)
{
    Task<> run = sheetSelftest(model, {backpressureChecks, "backpressureChecks", nullptr, "", ""});
    co_await run;
}

Task<> backpressureSnapshots(AppModel &model, const std::string &directory, bool)
{
    makeSnapshotFolder(directory);
    for (const Appearance appearance : snapshotPasses) {
        Task<> captured = capturePreview(model, directory, appearance);
        co_await captured;
    }
    model.disconnectAll();
    finishSnapshots("SNAPSHOT done " + directory);
}

} // namespace app::verification
