/*
 * The Zoom resize checks (window_size_import_checks.h), one serial fixture call: "zoom.reg"
 * (LockSize 3) reviewed and imported, its policy through Save and a Load over an unsaved edit,
 * the "zoom.json" archive re-imported into the emptied store and opened on the serial line. Then
 * the Zoom terminal through ordinary and Alt resizes, Zoom and restore, Cancel, a simulated full
 * screen, an exact Apply and a policy Apply made while a /bin/sh sibling is current, and the
 * sibling widened with Alt held. Every grid is the session's and the kernel's alike.
 */
#include "app/verification/windowsimport/window_size_import_checks.h"

#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/draft_options.h"
#include "app/verification/core/find_canvas.h"
#include "app/verification/core/key_window.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/core/report_text.h"
#include "app/verification/core/require.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/serial_fixture.h"
#include "app/verification/core/window_steps.h"
#include "app/verification/windowsimport/offscreen_zoom_frames.h"
#include "app/verification/windowsimport/policy_window_steps.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/session_archive.h"

#include <QGuiApplication>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
using Policy = kit::TerminalResizePolicy;
using Notice = FullScreenTransition::Notice;
using ModifierClosure = decltype(TerminalHostWindow::liveResizeModifiers);

constexpr BoundedWait zoomWait{100, 20ms};

ModifierClosure heldModifiers(Qt::KeyboardModifiers modifiers)
{
    return
        [modifiers](const TerminalHostWindow &) -> std::optional<Qt::KeyboardModifiers> { return modifiers; };
}

const ModifierClosure altHeld = heldModifiers(Qt::AltModifier);
const ModifierClosure altReleased = heldModifiers({});

// The window's own closure put back when the guard goes.
auto restoreModifiersOnExit(QPointer<TerminalHostWindow> window)
{
    return qScopeGuard([window, own = window->liveResizeModifiers] {
        if (window)
            window->liveResizeModifiers = own;
    });
}

std::string gridText(GridSize grid)
{
    return std::to_string(grid.columns) + "\u00D7" + std::to_string(grid.rows);
}

// The grid of whole cells the canvas's bounds hold under its session's options.
GridSize canvasCells(const TerminalCanvas &canvas, const kit::TerminalOptions &options)
{
    const double inset = 2 * ((options.sunkenEdge ? 2 : 0) + double(options.textPadding));
    const double scrollbar = options.flag(kit::TerminalFlag::scrollbar) ? 16 : 0;
    const CellSize cell = canvas.cellSize();
    return {int(std::trunc((canvas.width() - inset - scrollbar) / cell.width)),
            int(std::trunc((canvas.height() - inset) / cell.height))};
}

// The Zoom terminal and what its checks measure.
class ZoomTerminal {
public:
    ZoomTerminal(TerminalWindowController &controller, TerminalSession &session, TerminalCanvas &canvas)
        : controller(&controller), window(controller.window()), session(&session), canvas(&canvas)
    {
    }

    // The session's grid and the kernel's are both `grid`.
    bool grid(GridSize wanted) const
    {
        return session && GridSize{session->columns(), session->rows()} == wanted &&
               kernelSize(*session) == wanted;
    }

    std::string sample(const std::string &label) const
    {
        const std::optional<GridSize> kernel = session ? kernelSize(*session) : std::nullopt;
        return label + " frame " + rectText(frame()) + ", font " + decimalText(font()) + " pt, canvas " +
               gridText(session ? GridSize{session->columns(), session->rows()} : GridSize{}) + ", kernel " +
               gridText(kernel.value_or(GridSize{}));
    }

    Task<> resize(double width, double height)
    {
        Task<> resizing =
            resizeAndSettle(window.data(), QSize(int(std::lround(width)), int(std::lround(height))));
        co_await resizing;
    }

    void layOut() const
    {
        if (window)
            layoutContent(*window);
    }

    QRect frame() const { return window ? window->frameGeometry() : QRect(); }
    double font() const { return canvas ? drawnFontSize(*canvas) : 0; }
    CellSize cell() const { return canvas ? canvas->cellSize() : CellSize{}; }
    bool policyIs(Policy policy) const { return session && session->options().resizePolicy == policy; }
    void notice(Notice notice) const { controller->fullScreenNotice(notice); }

    QPointer<TerminalWindowController> controller;
    QPointer<TerminalHostWindow> window;
    QPointer<TerminalSession> session;
    QPointer<TerminalCanvas> canvas;
};

// The second terminal, opened with the default options, and what was read of it on opening.
struct Sibling {
    QPointer<TerminalWindowController> controller;
    QPointer<TerminalSession> session;
    QRect frame;
    std::optional<GridSize> kernel;
};

void changePolicy(AppModel &model, Policy policy)
{
    model.changeSettings();
    updateDraftOptions(model, [policy](kit::TerminalOptions &options) { options.resizePolicy = policy; });
}

std::optional<kit::ConnectionProfile> savedNamed(const AppModel &model, std::string_view name)
{
    const auto found = std::ranges::find(model.connections(), name, &kit::ConnectionProfile::name);
    return found == model.connections().end() ? std::nullopt : std::optional(*found);
}

// Steps 1 to 15: review, Save and Load, the archive round trip and the re-imported session
// loaded over an unsaved edit; that session.
Task<kit::ConnectionProfile> importZoomSession(AppModel &model, const Check &check, std::string device)
{
    const std::filesystem::path registry = model.dataFolder() / "zoom.reg";
    const std::filesystem::path archive = model.dataFolder() / "zoom.json";
    Task<SessionImportPreview> reviewing = reviewWrittenExport(
        model, registry, registryExport({lockSizeSection("Zoom", 3)}, {.finalLineFeed = false}),
        {{"Zoom", device}}, "Missing LockSize 3 review");
    const SessionImportPreview review = co_await reviewing;
    check(sessionNoticeHas(review.notices, "Zoom", {"Alt-drag"}), "Registry review explains Alt-drag");
    model.importSessions(review.archive, kit::SessionImportPolicy::replaceExisting, nullptr);

    const std::optional<kit::ConnectionProfile> imported = savedNamed(model, "Zoom");
    require(imported.has_value(), "Missing Zoom session");
    model.setSelection(imported->id);
    model.loadSelected();
    saveTitleThenLoadOver(model, "Saved Zoom", Policy::forbid);
    const kit::TerminalOptions loaded = model.draft().terminalOptions();
    check(loaded.resizePolicy == Policy::scaleFontOnZoom && loaded.windowTitle == "Saved Zoom",
          "Save and Load restore the imported Zoom policy");

    kit::SessionArchive(model.connections()).write(archive);
    model.persistConnections({});
    Task<> rereading = previewForReview(model, archive);
    co_await rereading;
    const std::optional<SessionImportPreview> reread = model.importPreview();
    require(reread.has_value(), "Missing native archive preview");
    model.importSessions(reread->archive, kit::SessionImportPolicy::replaceExisting, nullptr);
    const std::optional<kit::ConnectionProfile> reimported = savedNamed(model, imported->name);
    require(reimported.has_value(), "Missing reimported Zoom session");

    updateDraftOptions(model, [](kit::TerminalOptions &options) { options.resizePolicy = Policy::forbid; });
    model.setSelection(reimported->id);
    model.loadSelected();
    co_return *reimported;
}

// Checks 4 to 7 and the pre-zoom grid they end with: ordinary, Alt-held and released resizes.
Task<GridSize> checkResizes(const Check &check, ZoomTerminal zoom, double configured)
{
    Task<> ordinary = zoom.resize(zoom.frame().width() - 4 * zoom.cell().width,
                                  zoom.frame().height() - 2 * zoom.cell().height);
    co_await ordinary;
    check(zoom.grid({76, 22}) && zoom.font() == configured, zoom.sample("Ordinary AX resize"));

    const auto restoreOwn = restoreModifiersOnExit(zoom.window);
    zoom.window->liveResizeModifiers = altHeld;
    Task<> narrowed = zoom.resize(zoom.frame().width() * 0.84, zoom.frame().height());
    co_await narrowed;
    const double scaled = zoom.font();
    check(zoom.grid({76, 22}) && scaled < configured, zoom.sample("Width-only AX resize with simulated Alt"));

    zoom.window->liveResizeModifiers = altReleased;
    zoom.canvas->setNeedsLayout();
    zoom.layOut();
    check(zoom.grid({76, 22}) && zoom.font() == scaled, zoom.sample("Release Alt at same frame"));

    Task<> widened = zoom.resize(zoom.frame().width() + 4 * zoom.cell().width, zoom.frame().height());
    co_await widened;
    const GridSize preZoom = canvasCells(*zoom.canvas, zoom.session->options());
    check(preZoom.columns >= 80 && preZoom.rows >= 23 && zoom.grid(preZoom) && zoom.font() == scaled,
          zoom.sample("Ordinary AX resize after scaling"));
    co_return preZoom;
}

// Checks 8 and 9: Zoom and restore, with the frames helper standing in when there is no screen.
Task<> checkZoomAndRestore(const Check &check, ZoomTerminal zoom, GridSize preZoom,
                           OffscreenZoomFrames &frames)
{
    const QRect before = zoom.frame();
    const double scaled = zoom.font();
    const bool screenless = QGuiApplication::screens().isEmpty();
    if (screenless) {
        frames.target = QRect(before.topLeft(), (QSizeF(before.size()) * 1.4).toSize());
        frames.observe(*zoom.window);
    }
    const std::string label = screenless ? "fixture frames" : "display frames";

    zoom.window->zoom();
    Task<> zooming = pause(350ms);
    co_await zooming;
    zoom.layOut();
    const double zoomed = zoom.font();
    check(zoom.frame().size() != before.size() && scaled < zoomed && zoom.grid(preZoom),
          zoom.sample("AppKit performZoom (" + label + ")"));

    frames.target = before;
    zoom.window->zoom();
    Task<> restoring = pause(350ms);
    co_await restoring;
    zoom.layOut();
    check(zoom.frame() == before && zoom.font() < zoomed && zoom.grid(preZoom),
          zoom.sample("AppKit performZoom restore (" + label + ")"));
}

// The sibling: /bin/sh waiting for a line in a new window, its frame and kernel size read.
Sibling openSibling(AppModel &model)
{
    auto session = std::make_unique<TerminalSession>(kit::TerminalOptions());
    session->launch(shellRequest(model, {"-c", "read line"}, "Resize sibling"));
    Sibling sibling{nullptr, session.get(), {}, std::nullopt};
    model.replace(std::move(session), nullptr);
    sibling.controller = model.terminalController();
    return sibling;
}

void readSibling(Sibling &sibling)
{
    TerminalHostWindow *window = sibling.controller ? sibling.controller->window() : nullptr;
    require(window != nullptr && sibling.session, "Missing resize sibling");
    // A new window's frame is the platform's once its window-system events are in.
    settleWindowActivation();
    layoutContent(*window);
    sibling.frame = window->frameGeometry();
    sibling.kernel = kernelSize(*sibling.session);
}

// Checks 11 and 12: full screen entered and left through the controller's notices, Alt held.
Task<> checkFullScreen(const Check &check, ZoomTerminal zoom, GridSize preZoom, QRect preZoomFrame)
{
    const double restored = zoom.font();
    const auto restoreOwn = restoreModifiersOnExit(zoom.window);
    zoom.window->liveResizeModifiers = altHeld;
    zoom.notice(Notice::willEnter);
    Task<> entering = zoom.resize(zoom.frame().width() + 6 * zoom.cell().width,
                                  zoom.frame().height() + 2 * zoom.cell().height);
    co_await entering;
    check(zoom.grid({preZoom.columns + 6, preZoom.rows + 2}) && zoom.font() == restored,
          zoom.sample("Simulated full-screen entry with Alt held"));

    zoom.notice(Notice::didEnter);
    zoom.notice(Notice::willExit);
    zoom.window->move(preZoomFrame.topLeft());
    resizeWindowFrame(*zoom.window, preZoomFrame.size());
    zoom.layOut();
    zoom.notice(Notice::didExit);
    check(zoom.grid(preZoom) && zoom.font() == restored && zoom.window->shouldFitFontOnResize(),
          zoom.sample("Simulated full-screen exit and subsequent Alt availability"));
}

// Checks 13 to 15: the exact Apply, the grid policy applied to its owner while the sibling is
// current, and the Zoom policy applied back.
Task<> checkApplies(AppModel &model, const Check &check, ZoomTerminal zoom, Sibling sibling,
                    double configured)
{
    model.changeSettings();
    model.setLiveDimensions(kit::TerminalDimensions(72, 20));
    model.applySettings();
    zoom.layOut();
    check(!model.connectionError() && zoom.grid({72, 20}), zoom.sample("Exact grid Apply after scaling"));

    changePolicy(model, Policy::resizeGrid);
    model.activate(*sibling.controller);
    model.applySettings();
    Task<> applying = pause(120ms);
    co_await applying;
    zoom.layOut();
    check(!model.connectionError() && zoom.policyIs(Policy::resizeGrid) && zoom.font() == configured,
          zoom.sample("Apply ordinary grid policy to original terminal"));

    changePolicy(model, Policy::scaleFontOnZoom);
    model.applySettings();
    const bool siblingKept = sibling.session && sibling.controller &&
                             sibling.session->options().resizePolicy == Policy::resizeGrid &&
                             sibling.controller->window()->frameGeometry() == sibling.frame &&
                             sibling.kernel && kernelSize(*sibling.session) == sibling.kernel;
    check(zoom.policyIs(Policy::scaleFontOnZoom) && siblingKept,
          "Live Apply restores Zoom only on its owner and preserves the sibling frame and kernel grid");
}

// Check 16: the sibling widened by eight cells with Alt held keeps its font and gains columns.
void checkSiblingResize(const Check &check, const ZoomTerminal &zoom, const Sibling &sibling)
{
    TerminalHostWindow *window = sibling.controller ? sibling.controller->window() : nullptr;
    const TerminalCanvas *canvas = window && sibling.session ? findCanvas(window, sibling.session) : nullptr;
    require(canvas != nullptr && sibling.kernel, "Missing sibling renderer or PTY");
    const double font = drawnFontSize(*canvas);
    const auto restoreOwn = restoreModifiersOnExit(window);
    window->liveResizeModifiers = altHeld;
    const QSize frame = window->frameGeometry().size();
    resizeWindowFrame(*window, frame + QSize(int(std::lround(8 * canvas->cellSize().width)), 0));
    layoutContent(*window);
    const std::optional<GridSize> kernel = sibling.session ? kernelSize(*sibling.session) : std::nullopt;
    check(kernel && kernel->columns == sibling.kernel->columns + 8 && drawnFontSize(*canvas) == font &&
              zoom.policyIs(Policy::scaleFontOnZoom),
          "A sibling ordinary-policy terminal resizes its PTY even with simulated Alt");
}

Task<> checkZoomPolicy(AppModel &model, const Check &check, std::string device)
{
    Task<kit::ConnectionProfile> importing = importZoomSession(model, check, std::move(device));
    const kit::ConnectionProfile reimported = co_await importing;
    model.openDraft();
    const CurrentTerminal opened = currentTerminal(model);
    require(!model.connectionError() && opened.controller && opened.window && opened.session,
            "Cannot open restored Zoom session");
    const auto stopZoom = stopOnExit(opened.session);
    Task<bool> waiting = serialLineReady(opened.session, zoomWait);
    const bool ready = co_await waiting;
    layoutContent(*opened.window);
    TerminalCanvas *canvas = findCanvas(opened.window, opened.session);
    require(ready && canvas != nullptr, "Zoom fixture PTY or canvas missing");
    ZoomTerminal zoom(*opened.controller, *opened.session, *canvas);
    const double configured = zoom.font();
    check(zoom.policyIs(Policy::scaleFontOnZoom) && zoom.grid({80, 24}), zoom.sample("Native archive Open"));

    Task<GridSize> resizing = checkResizes(check, zoom, configured);
    const GridSize preZoom = co_await resizing;
    const QRect preZoomFrame = zoom.frame();
    OffscreenZoomFrames frames;
    Task<> zooming = checkZoomAndRestore(check, zoom, preZoom, frames);
    co_await zooming;

    Sibling sibling = openSibling(model);
    const auto stopSibling = stopOnExit(sibling.session);
    readSibling(sibling);
    model.activate(*zoom.controller);
    changePolicy(model, Policy::resizeGrid);
    model.cancelConfiguration();
    check(zoom.policyIs(Policy::scaleFontOnZoom) && zoom.grid(preZoom) && zoom.frame() == preZoomFrame,
          zoom.sample("Cancel policy edit"));

    Task<> fullScreen = checkFullScreen(check, zoom, preZoom, preZoomFrame);
    co_await fullScreen;
    Task<> applying = checkApplies(model, check, zoom, sibling, configured);
    co_await applying;
    checkSiblingResize(check, zoom, sibling);

    const auto saved = std::ranges::find(model.connections(), reimported.id, &kit::ConnectionProfile::id);
    check(saved != model.connections().end() && saved->terminal && zoom.session &&
              *saved->terminal == zoom.session->options(),
          "Runtime scaling leaves the saved Zoom policy and configured font intact");
}

} // namespace

Task<> zoomResizeChecks(AppModel &model, const Check &check)
{
    Task<> fixture = withSerialFixture([&model, &check](std::string device, int) {
        return checkZoomPolicy(model, check, std::move(device));
    });
    co_await fixture;
}

} // namespace app::verification
