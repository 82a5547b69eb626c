/*
 * The "terminal-input" snapshot suite (core/suite_entries.h): in each appearance a preview
 * session that never starts a child gets a window of its own, the preview text and, once its
 * canvas has the focus, an input method's marked text; the window is captured with the
 * composition still uncommitted, and the capture must show light text where the composition is
 * drawn. The marked text never reaches a child.
 */
#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/find_canvas.h"
#include "app/verification/core/light_pixels.h"
#include "app/verification/core/marked_text.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/terminal_options.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string_view>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

constexpr std::string_view previewText = "IME composition preview: uncommitted text stays local.\r\n\r\n";
constexpr BoundedWait canvasWait{40, 50ms};
constexpr BoundedWait focusWait{20, 100ms};
constexpr BoundedWait paintWait{200, 10ms};

[[noreturn]] void failPreview(std::string_view reason)
{
    printLine("SNAPSHOT failed: " + std::string(reason));
    endRun(1);
}

QWidget *currentWindow(const AppModel &model)
{
    const TerminalWindowController *controller = model.terminalController();
    return controller ? controller->window() : nullptr;
}

bool hasFocus(const QWidget &window)
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive && window.isActiveWindow();
}

// Where the painter draws the marked text (terminal_grid_painter.cpp), in window coordinates.
QRectF compositionFrame(const TerminalCanvas &canvas, const QWidget &window)
{
    canvas.prepareComposition();
    const QPointF origin = canvas.compositionOrigin();
    return {canvas.mapTo(&window, origin), canvas.composition().usedRect().size()};
}

Task<> captureComposition(AppModel &model, const std::string &directory, Appearance appearance)
{
    setApplicationAppearance(appearance);
    auto owned = std::make_unique<TerminalSession>(kit::TerminalOptions());
    const QPointer<TerminalSession> session = owned.get();
    model.replace(std::move(owned), true);
    session->feed(previewText);

    Task<bool> placed =
        waitBounded(canvasWait, [&] { return findCanvas(currentWindow(model), session) != nullptr; });
    co_await placed;
    const QPointer<QWidget> window = currentWindow(model);
    if (!window)
        endRun(1);
    co_await pause(200ms);
    const QPointer<TerminalCanvas> canvas = findCanvas(window, session);
    if (!canvas)
        failPreview("current composition canvas missing");

    focusView(*window, *canvas);
    Task<bool> focused = waitBounded(focusWait, [&] { return window && hasFocus(*window); });
    co_await focused;
    co_await pause(300ms);

    const std::uint64_t paints = canvas->paintCount();
    sendMarkedText(*canvas, sampleMarkedText());
    Task<bool> painted = waitBounded(paintWait, [&] { return !canvas || canvas->paintCount() != paints; });
    co_await painted;
    if (!canvas || canvas->paintCount() <= paints)
        failPreview("composition did not paint");

    const std::string path = snapshotImagePath(directory, "composition", appearance);
    Task<> captured = capture(path, window, true);
    co_await captured;
    if (!window || !canvas || canvas->composition().isEmpty() || findCanvas(window, session) != canvas)
        failPreview("composition preview lost its active canvas");
    if (!screenshotHasLightPixels(path, compositionFrame(*canvas, *window), *window))
        failPreview("marked text missing from captured window");
}

} // namespace

Task<> terminalInputSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> passes = runAppearancePasses(directory, [&model, directory](Appearance appearance) {
        return captureComposition(model, directory, appearance);
    });
    co_await passes;
}

} // namespace app::verification
