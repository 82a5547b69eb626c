/*
 * The cell-size checks of the "application-resize" self-test (application_resize_groups.h). The
 * shell of a Local Terminal at 80 × 24 is typed printf lines that print ESC [ 8 ; rows ; columns t
 * and then a marker line; the session takes in nothing after a request until it was handled, so
 * once the marker shows, the kernel's PTY, the session's grid, the grid the canvas holds and the
 * window frame tell what the request did.
 */
#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/serial_fixture.h"
#include "app/verification/core/find_canvas.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/window_steps.h"
#include "app/verification/windowbehaviour/application_resize_groups.h"
#include "app/verification/windowbehaviour/padded_canvas_measures.h"
#include "app/verification/windowbehaviour/typed_window_requests.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/connection_profile.h"

#include <QRect>

#include <string>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

constexpr std::string_view resizeMarkerPrefix = "RESIZE_";
// 150 tests of the text, 20 ms apart.
constexpr BoundedWait markerWait{149, 20ms};

kit::ConnectionProfile resizeFixtureProfile()
{
    kit::ConnectionProfile profile("Application resize fixture", kit::ConnectionKind::ssh,
                                   "application-resize.invalid", std::nullopt, "", "", 9600);
    profile.setTerminalOptions(requestFixtureOptions());
    return profile;
}

// The grid the canvas's bounds hold under the options: the border, padding and scroll bar the
// options ask for taken off, then whole cells.
GridSize canvasGrid(const TerminalCanvas &canvas, const kit::TerminalOptions &options)
{
    const double inset = 2 * textInset(options);
    const CellSize cell = canvas.cellSize();
    return {wholeCells(canvas.width() - inset - scrollbarWidth(options), cell.width),
            wholeCells(canvas.height() - inset, cell.height)};
}

// The one Local Terminal the requests come from, with what the steps compare.
class ResizeRun {
public:
    ResizeRun(TerminalSession &session, TerminalHostWindow &window, const TerminalCanvas &canvas)
        : session_(session), window_(window), canvas_(canvas), initialFrame_(window.frameGeometry())
    {
    }

    // Types the request and its marker line; whether the marker showed in time.
    Task<bool> request(std::string_view sequence, std::string_view word)
    {
        session_.input(printfRequestLine(sequence, resizeMarkerPrefix, word));
        Task<bool> shown = markerShown(session_, printedMarker(resizeMarkerPrefix, word), markerWait);
        co_return co_await shown;
    }

    // The kernel's PTY, the session and the canvas all hold columns × rows.
    bool grid(int columns, int rows) const
    {
        const GridSize wanted{columns, rows};
        return kernelSize(session_) == wanted && GridSize{session_.columns(), session_.rows()} == wanted &&
               canvasGrid(canvas_, session_.options()) == wanted;
    }

    const TerminalSession &session() const { return session_; }
    QRect frame() const { return window_.frameGeometry(); }
    const QRect &initialFrame() const { return initialFrame_; }

private:
    TerminalSession &session_;
    TerminalHostWindow &window_;
    const TerminalCanvas &canvas_;
    const QRect initialFrame_;
};

// The Local Terminal opened with the fixture's options, laid out, and its canvas.
ResizeRun openResizeRun(AppModel &model, const kit::TerminalOptions &options)
{
    model.localTerminal(options);
    TerminalSession *session = model.session();
    TerminalWindowController *controller = model.terminalController();
    TerminalHostWindow *window = controller ? controller->window() : nullptr;
    require(session && window, "Missing application-resize terminal window");
    layoutContent(*window);
    const TerminalCanvas *canvas = findCanvas(window, session);
    require(canvas && controller->visibleScreenFrame(),
            "Application-resize verification needs a logged-in display and terminal canvas");
    return ResizeRun(*session, *window, *canvas);
}

bool blocksRequests(const kit::TerminalOptions &options)
{
    return options.flag(kit::TerminalFlag::no_remote_resize);
}

void scaleFont(kit::TerminalOptions &options) { options.resizePolicy = kit::TerminalResizePolicy::scaleFont; }

} // namespace

Task<> applicationResizeChecks(AppModel &model, const Check &check)
{
    kit::ConnectionProfile fixture = resizeFixtureProfile();
    check(blocksRequests(fixture.terminalOptions()), "Profiles without a resize flag block requests");
    ResizeRun run = openResizeRun(model, fixture.terminalOptions());

    // Each request is awaited by name, apart from its check: gcc 12 mishandles temporaries in a
    // full expression that holds a co_await.
    Task<bool> blocked = run.request("\\033[8;18;66t", "BLOCKED");
    const bool blockedShown = co_await blocked;
    check(blockedShown && run.grid(80, 24) && run.frame() == run.initialFrame(),
          "Default blocks an application request and leaves the canvas, window and PTY at 80\u00D724");

    model.changeSettings();
    updateDraftOptions(model, requestBlock(false));
    model.cancelConfiguration();
    Task<bool> cancelled = run.request("\\033[8;18;66t", "CANCELLED");
    const bool cancelledShown = co_await cancelled;
    check(cancelledShown && run.grid(80, 24) && blocksRequests(run.session().options()),
          "Live Cancel preserves the block");

    applyLive(model, requestBlock(false));
    Task<bool> allowed = run.request("\\033[8;18;66t", "ALLOWED");
    const bool allowedShown = co_await allowed;
    check(allowedShown && run.grid(66, 18) && run.frame() != run.initialFrame() &&
              model.session() == &run.session(),
          "Live Apply lets application output resize the window, canvas and original kernel PTY to "
          "66\u00D718");

    // Past the 500-row and 1000-column limits, then within them but larger than the display.
    const QRect resizedFrame = run.frame();
    Task<bool> rejected = run.request("\\033[8;501;1001t\\033[8;500;1000t", "REJECTED");
    const bool rejectedShown = co_await rejected;
    check(rejectedShown && run.grid(66, 18) && run.frame() == resizedFrame,
          "Out-of-range and off-display sizes are declined and subsequent output is parsed");

    Task<bool> successive = run.request("\\033[8;22;76t\\033[8;20;72t", "SUCCESSIVE");
    const bool successiveShown = co_await successive;
    check(successiveShown && run.grid(72, 20), "Consecutive application requests are applied in order");

    applyLive(model, scaleFont);
    Task<bool> scaled = run.request("\\033[8;21;74t", "SCALED");
    const bool scaledShown = co_await scaled;
    check(scaledShown && run.grid(74, 21), "Scale font accepts an explicit application grid");

    applyLive(model, requestBlock(true));
    Task<bool> reblocked = run.request("\\033[8;18;66t", "REBLOCKED");
    const bool reblockedShown = co_await reblocked;
    check(reblockedShown && run.grid(74, 21), "Live Apply can block subsequent requests on the same PTY");

    kit::TerminalOptions optedIn = fixture.terminalOptions();
    requestBlock(false)(optedIn);
    fixture.setTerminalOptions(std::move(optedIn));
    check(survivesSaveLoadReload(model, fixture), "Opt-in survives Save and Load");
    check(survivesArchive(fixture), "Opt-in survives a native archive");
}

} // namespace app::verification
