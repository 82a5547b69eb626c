/*
 * The pixel-size checks of the "application-pixel-resize" self-test (application_resize_groups.h).
 * A Local Terminal at 80 × 24 on the 2x display is typed printf lines that print
 * ESC [ 4 ; height ; width t (backing pixels) and then a marker line; once the marker shows, the
 * canvas's backing size, the window's screen and the kernel's PTY tell what the request did.
 */
#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/report_text.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/serial_fixture.h"
#include "app/verification/core/window_steps.h"
#include "app/verification/windowbehaviour/application_resize_groups.h"
#include "app/verification/windowbehaviour/padded_canvas_measures.h"
#include "app/verification/windowbehaviour/two_x_placement.h"
#include "app/verification/windowbehaviour/typed_window_requests.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <QScreen>
#include <QWindow>

#include <cmath>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

constexpr std::string_view pixelMarkerPrefix = "PIXELS_";
// 150 tests of the text 20 ms apart, then one more.
constexpr BoundedWait pixelMarkerWait{150, 20ms};

std::string gridText(std::optional<GridSize> grid)
{
    const GridSize shown = grid.value_or(GridSize{});
    return std::to_string(shown.columns) + "\u00D7" + std::to_string(shown.rows);
}

// The Local Terminal on the 2x screen the requests come from.
class PixelRun {
public:
    PixelRun(TerminalSession &session, TerminalHostWindow &window, QScreen &screen)
        : session_(&session), window_(&window), screen_(&screen)
    {
    }

    // Types the request and its marker line; ProfileError when the marker does not show.
    Task<> send(std::string_view sequence, std::string_view word) const
    {
        require(session_, "Pixel resize fixture did not process output after the request");
        session_->input(printfRequestLine(sequence, pixelMarkerPrefix, word));
        Task<bool> shown = markerShown(*session_, printedMarker(pixelMarkerPrefix, word), pixelMarkerWait);
        const bool processed = co_await shown;
        require(processed, "Pixel resize fixture did not process output after the request");
    }

    // The canvas's size in backing pixels.
    QSizeF backing() const
    {
        const TerminalCanvas *canvas = window_ ? window_->terminalCanvas.data() : nullptr;
        return canvas ? QSizeF(canvas->size()) * window_->devicePixelRatioF() : QSizeF();
    }

    std::optional<GridSize> kernel() const { return session_ ? kernelSize(*session_) : std::nullopt; }

    // The canvas holds width × height backing pixels on the chosen screen, and the kernel's PTY
    // the grid that fits them.
    void measure(const Check &check, double width, double height, const std::string &label) const
    {
        const TerminalCanvas *canvas = window_ ? window_->terminalCanvas.data() : nullptr;
        require(canvas && session_, "Missing pixel-resize fixture window");
        const kit::TerminalOptions &options = session_->options();
        const double inset = 2 * textInset(options);
        const CellSize cell = canvas->cellSize();
        const GridSize expected{wholeCells(width * 0.5 - inset - scrollbarWidth(options), cell.width),
                                wholeCells(height * 0.5 - inset, cell.height)};
        const QSizeF size = backing();
        const std::optional<GridSize> pty = kernel();
        check(size == QSizeF(width, height) && onChosenScreen() && pty == expected,
              label + ": canvas " + std::to_string(std::lround(size.width())) + "\u00D7" +
                  std::to_string(std::lround(size.height())) + " backing pixels, kernel PTY " +
                  gridText(pty) + ", expected " + gridText(expected));
    }

    bool onChosenScreen() const
    {
        return window_ && screen_ && window_->screen() &&
               window_->screen()->geometry() == screen_->geometry();
    }

    // The content height the chosen screen's available area leaves below the frame margins and
    // the window's menu bar, in whole points, times 2.
    double displayContentHeight() const
    {
        const QMargins margins =
            window_->windowHandle() ? window_->windowHandle()->frameMargins() : QMargins();
        const double content = screen_->availableGeometry().height() - margins.top() - margins.bottom() -
                               window_->menuBarExtent().height();
        return std::floor(content) * 2;
    }

    QRect frame() const { return window_ ? window_->frameGeometry() : QRect(); }

private:
    QPointer<TerminalSession> session_;
    QPointer<TerminalHostWindow> window_;
    QPointer<QScreen> screen_;
};

// The fixture's Local Terminal opened and moved onto the chosen screen; the display line printed.
Task<PixelRun> openOnTwoXScreen(AppModel &model, QPointer<QScreen> screen)
{
    model.localTerminal(requestFixtureOptions());
    TerminalSession *session = model.session();
    TerminalWindowController *controller = model.terminalController();
    QPointer<TerminalHostWindow> window = controller ? controller->window() : nullptr;
    require(session && window, "Missing pixel-resize fixture window");
    Task<bool> moving = moveOntoTwoXScreen(*window, *screen, QPoint(40, 40));
    co_await moving;
    require(window && screen, "Fixture window did not reach the 2x display");
    layoutContent(*window);
    PixelRun run(*session, *window, *screen);
    require(window->devicePixelRatioF() == 2 && run.onChosenScreen() && window->terminalCanvas,
            "Fixture window did not reach the 2x display");
    printLine("DISPLAY pixel resize: " + screen->name().toStdString() + ", " +
              decimalText(window->devicePixelRatioF()) + "\u00D7");
    co_return run;
}

void scaleFont(kit::TerminalOptions &options) { options.resizePolicy = kit::TerminalResizePolicy::scaleFont; }

} // namespace

Task<> applicationPixelResizeChecks(AppModel &model, const Check &check)
{
    QScreen *screen = chosenTwoXScreen();
    require(screen != nullptr, "Pixel resize verification needs an attached 2x display");
    Task<PixelRun> opening = openOnTwoXScreen(model, screen);
    const PixelRun run = co_await opening;
    const QRect initialFrame = run.frame();

    // Each request is awaited by name, apart from its check: gcc 12 mishandles temporaries in a
    // full expression that holds a co_await.
    Task<> blocked = run.send("\\033[4;800;1200t", "BLOCKED");
    co_await blocked;
    check(run.frame() == initialFrame && run.kernel() == GridSize{80, 24},
          "Default blocks pixel sizing on the 2x display");

    applyLive(model, requestBlock(false));
    Task<> allowed = run.send("\\033[4;800;1200t", "ALLOWED");
    co_await allowed;
    run.measure(check, 1200, 800, "Live opt-in assigns the requested 2x display size");

    Task<> width = run.send("\\033[4;;1101t", "WIDTH");
    co_await width;
    run.measure(check, 1102, 800, "Odd backing-pixel width rounds up and keeps the omitted height");

    // A width of 2^32 − 1, then larger than the display, then too small for two cells.
    Task<> invalid = run.send("\\033[4;760;4294967295t\\033[4;50000;50000t\\033[4;2;2t", "INVALID");
    co_await invalid;
    run.measure(check, 1102, 800, "Invalid, off-display and undersized requests are declined");

    Task<> display = run.send("\\033[4;0;1101t", "DISPLAY");
    co_await display;
    run.measure(check, 1102, run.displayContentHeight(), "Explicit zero uses the available display height");

    Task<> mixed = run.send("\\033[4;800;1200t\\033[8;18;66t", "MIXED");
    co_await mixed;
    check(run.kernel() == GridSize{66, 18},
          "A cell request after a pixel request reaches the same PTY in order");

    applyLive(model, scaleFont);
    Task<> scaled = run.send("\\033[4;720;1040t", "SCALE_FONT");
    co_await scaled;
    check(run.backing() == QSizeF(1040, 720) && run.kernel() == GridSize{66, 18},
          "Scale font applies a 1040\u00D7720 2x display canvas while keeping the 66\u00D718 PTY");
}

} // namespace app::verification
