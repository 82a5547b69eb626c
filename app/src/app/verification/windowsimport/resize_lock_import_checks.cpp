/*
 * The resize-lock import checks (window_size_import_checks.h), one serial fixture call:
 * "window-lock.reg" with the sessions Fixed (LockSize 1), Free (0) and Scale (2) bound to the
 * fixture's slave and imported. Fixed and Free each through Load, Save, a Load over an unsaved
 * edit and a fresh store read, Open on the serial line, the edge-resize style, a user resize
 * four cells narrower, the live size and lock changes (Fixed only) and the window reused for the
 * other session; then Scale's font at three window factors, a one-edge drag, an explicit live
 * grid and the switch back to grid resizing.
 */
#include "app/verification/windowsimport/window_size_import_checks.h"

#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/draft_options.h"
#include "app/verification/core/find_canvas.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/core/report_text.h"
#include "app/verification/core/require.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/serial_fixture.h"
#include "app/verification/core/window_steps.h"
#include "app/verification/windowsimport/policy_window_steps.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
using Policy = kit::TerminalResizePolicy;

constexpr BoundedWait lockWait{100, 20ms};
constexpr GridSize importedGrid{80, 24};

struct GridPolicy {
    std::string_view name;
    bool locked;
    std::string_view other; // the session the window is reused for
};

constexpr std::array<GridPolicy, 2> gridPolicies{{{"Fixed", true, "Free"}, {"Free", false, "Fixed"}}};

std::string windowLockExport()
{
    return registryExport(
        {lockSizeSection("Fixed", 1), lockSizeSection("Free", 0), lockSizeSection("Scale", 2)},
        {.finalLineFeed = false});
}

std::optional<kit::ConnectionProfile> savedNamed(const AppModel &model, std::string_view name)
{
    const auto found = std::ranges::find(model.connections(), name, &kit::ConnectionProfile::name);
    return found == model.connections().end() ? std::nullopt : std::optional(*found);
}

// Locked means forbid; every other policy counts as free.
bool policyIs(const kit::TerminalOptions &options, bool locked)
{
    return (options.resizePolicy == Policy::forbid) == locked;
}

bool kernelIs(const TerminalSession &session, GridSize grid) { return kernelSize(session) == grid; }

bool gridIs(const TerminalSession &session, GridSize grid)
{
    return GridSize{session.columns(), session.rows()} == grid && kernelIs(session, grid);
}

void changePolicy(AppModel &model, Policy policy)
{
    model.changeSettings();
    updateDraftOptions(model, [policy](kit::TerminalOptions &options) { options.resizePolicy = policy; });
}

void applyPolicy(AppModel &model, Policy policy)
{
    changePolicy(model, policy);
    model.applySettings();
}

QSize scaledFrame(QSize frame, double widthFactor, double heightFactor)
{
    return {int(std::lround(frame.width() * widthFactor)), int(std::lround(frame.height() * heightFactor))};
}

// Save with the title, the opposite policy loaded over, and a second model's reading.
bool retainsPolicy(AppModel &model, const kit::ConnectionProfile &saved, bool locked)
{
    saveTitleThenLoadOver(model, saved.name + " saved", locked ? Policy::resizeGrid : Policy::forbid);
    if (model.connectionError() || !policyIs(model.draft().terminalOptions(), locked))
        return false;
    const std::vector<kit::ConnectionProfile> stored = reloadStoredSessions().connections;
    const auto fresh = std::ranges::find(stored, saved.id, &kit::ConnectionProfile::id);
    return fresh != stored.end() && policyIs(fresh->terminalOptions(), locked);
}

// The locked window's live size, a cancelled unlock, an applied one that leaves the saved
// session locked, and the lock applied again; each checked as soon as the model returns.
void checkLiveLock(AppModel &model, const Check &check, const TerminalSession &session,
                   const TerminalHostWindow &window)
{
    model.changeSettings();
    model.setLiveDimensions(kit::TerminalDimensions(70, 20));
    model.applySettings();
    check(!model.connectionError() && !window.isResizable() && kernelIs(session, {70, 20}),
          "An explicit 70\u00D720 Apply still works on a locked window");

    changePolicy(model, Policy::resizeGrid);
    model.cancelConfiguration();
    check(!window.isResizable(), "Cancel keeps the active resize lock");

    applyPolicy(model, Policy::resizeGrid);
    const std::optional<kit::ConnectionProfile> saved = model.selected();
    check(window.isResizable() && saved && saved->terminalOptions().resizePolicy == Policy::forbid,
          "Live Apply unlocks only the running window");

    applyPolicy(model, Policy::forbid);
    check(!window.isResizable(), "Live Apply can restore the lock on the same window");
}

// The user's resize four cells narrower: a locked window keeps its frame and 80 columns, a free
// one loses exactly those cells.
Task<> checkNativeResize(const Check &check, GridPolicy row, QPointer<TerminalSession> session,
                         QPointer<TerminalHostWindow> window, QPointer<TerminalCanvas> canvas)
{
    const QSize opening = window->frameGeometry().size();
    const QSize narrower = opening - QSize(int(std::lround(4 * canvas->cellSize().width)), 0);
    Task<> resizing = resizeAndSettle(window.data(), narrower);
    co_await resizing;
    const GridSize expected{row.locked ? importedGrid.columns : importedGrid.columns - 4, importedGrid.rows};
    check(session && window && window->frameGeometry().size() == (row.locked ? opening : narrower) &&
              gridIs(*session, expected),
          std::string(row.name) + " native resize request leaves the canvas and kernel PTY at " +
              std::to_string(expected.columns) + "\u00D724");
}

// The window of the pass given the other session through connect(); that session stopped.
Task<> checkReuse(AppModel &model, const Check &check, GridPolicy row, TerminalWindowController *controller)
{
    const std::optional<kit::ConnectionProfile> other = savedNamed(model, row.other);
    const bool connected = other && model.connect(*other, controller);
    const QPointer<TerminalSession> reused = model.session();
    require(connected && reused, "Reuse failed for the resize fixture");
    const auto stopReused = stopOnExit(reused);
    check(model.terminalController() == controller && edgeResizeStyleIs(*controller->window(), !row.locked),
          "Reusing the " + std::string(row.name) + " window for " + std::string(row.other) +
              " applies the new session\u2019s edge-resize policy");
    reused->stop();
    Task<> ended = waitForChildEndOrStop(*reused, lockWait, "Reused resize fixture child did not exit");
    co_await ended;
}

// One grid policy's pass: its two sessions stopped on every way out.
Task<> checkGridPolicy(AppModel &model, const Check &check, GridPolicy row)
{
    const std::string name(row.name);
    const std::optional<kit::ConnectionProfile> found = savedNamed(model, name);
    require(found.has_value(), "Missing imported resize policy");
    model.setSelection(found->id);
    model.loadSelected();
    check(policyIs(model.draft().terminalOptions(), row.locked),
          name + " loads the imported LockSize policy");
    check(retainsPolicy(model, *found, row.locked),
          name + " retains its policy through Save, Load and a fresh store read");

    model.openDraft();
    const CurrentTerminal opened = currentTerminal(model);
    require(!model.connectionError() && opened.session && opened.window, "Resize fixture failed to Open");
    const auto stopOpened = stopOnExit(opened.session);
    Task<bool> waiting = serialLineReady(opened.session, lockWait);
    const bool ready = co_await waiting;
    require(ready, "Bundled Trelk did not open the disposable serial device");
    TerminalHostWindow &window = *opened.window;
    TerminalSession &session = *opened.session;
    layoutContent(window);
    TerminalCanvas *canvas = findCanvas(&window, &session);
    require(canvas != nullptr, "Missing resize fixture canvas");
    check(edgeResizeStyleIs(window, row.locked) && kernelIs(session, importedGrid),
          name + " opens at 80\u00D724 with the correct native edge-resize style");

    Task<> resized = checkNativeResize(check, row, opened.session, opened.window, canvas);
    co_await resized;
    if (row.locked)
        checkLiveLock(model, check, session, window);
    session.stop();
    Task<> ended = waitForChildEndOrStop(session, lockWait, "Resize fixture child did not exit");
    co_await ended;
    Task<> reusing = checkReuse(model, check, row, opened.controller);
    co_await reusing;
}

// Scale's window as the measurements need it.
struct ScaleRun {
    QPointer<TerminalHostWindow> window;
    QPointer<TerminalSession> session;
    QPointer<const TerminalCanvas> canvas;
    std::optional<kit::TerminalFont> savedFont;
};

struct ScaleMeasure {
    double font = 0;
    bool kept = false; // the kernel's and the engine's 80 x 24 and the saved font setting
};

// The window resized to `frame` and settled, then measured.
Task<ScaleMeasure> measureAt(ScaleRun run, QSize frame)
{
    Task<> resizing = resizeAndSettle(run.window.data(), frame);
    co_await resizing;
    if (!run.canvas || !run.session)
        co_return ScaleMeasure{};
    co_return ScaleMeasure{drawnFontSize(*run.canvas), gridIs(*run.session, importedGrid) &&
                                                           run.session->options().font == run.savedFont};
}

// Scale's window at three factors of its opening frame, then dragged by one edge; the explicit
// live grid; back to grid resizing and five cells wider.
Task<> checkScaleFont(AppModel &model, const Check &check)
{
    const std::optional<kit::ConnectionProfile> found = savedNamed(model, "Scale");
    require(found.has_value(), "Missing font scaling session");
    model.setSelection(found->id);
    model.loadSelected();
    model.saveDraft();
    model.loadSelected();
    model.openDraft();
    const CurrentTerminal opened = currentTerminal(model);
    require(opened.session && opened.window, "Missing font scaling window");
    const auto stopOpened = stopOnExit(opened.session);
    TerminalHostWindow &window = *opened.window;
    TerminalSession &session = *opened.session;
    layoutContent(window);
    const TerminalCanvas *canvas = findCanvas(&window, &session);
    require(canvas != nullptr, "Missing font scaling canvas");
    Task<bool> waiting = serialLineReady(opened.session, lockWait);
    const bool ready = co_await waiting;
    require(ready, "Scale font session failed to open");

    layoutContent(window);
    const QSize opening = window.frameGeometry().size();
    const double openingFont = drawnFontSize(*canvas);
    const ScaleRun run{opened.window, opened.session, canvas, found->terminalOptions().font};
    for (const double factor : {0.8, 1.15, 1.0}) {
        Task<ScaleMeasure> measuring = measureAt(run, scaledFrame(opening, factor, factor));
        const ScaleMeasure measured = co_await measuring;
        const bool followsFactor = factor < 1   ? measured.font < openingFont
                                   : factor > 1 ? measured.font > openingFont
                                                : measured.font == openingFont;
        check(followsFactor && measured.kept,
              "Scale font at window factor " + decimalText(factor) + ": " + decimalText(openingFont) +
                  " to " + decimalText(measured.font) + " pt, retaining the saved font and 80\u00D724 PTY");
    }
    Task<ScaleMeasure> dragging = measureAt(run, scaledFrame(opening, 0.8, 1.0));
    const ScaleMeasure dragged = co_await dragging;
    check(dragged.font < openingFont && kernelIs(session, importedGrid),
          "Dragging one edge scales the font and preserves both PTY dimensions");

    model.changeSettings();
    model.setLiveDimensions(kit::TerminalDimensions(60, 18));
    model.applySettings();
    check(!model.connectionError() && kernelIs(session, {60, 18}),
          "Scale font accepts an explicit 60\u00D718 live grid");

    applyPolicy(model, Policy::resizeGrid);
    layoutContent(window);
    const int widened = session.columns() + 5;
    const QSize frame = window.frameGeometry().size();
    Task<ScaleMeasure> widening =
        measureAt(run, frame + QSize(int(std::lround(5 * canvas->cellSize().width)), 0));
    const ScaleMeasure wider = co_await widening;
    const std::optional<GridSize> kernel = kernelSize(session);
    check(wider.font == openingFont && session.columns() == widened && kernel && kernel->columns == widened,
          "Switching back to grid resizing restores the configured font and resizes the PTY");
}

Task<> checkResizeLock(AppModel &model, const Check &check, std::string device)
{
    const std::filesystem::path file = model.dataFolder() / "window-lock.reg";
    Task<SessionImportPreview> reviewing = reviewWrittenExport(
        model, file, windowLockExport(), {{"Fixed", device}, {"Free", device}, {"Scale", device}},
        "Missing resize policy review");
    const SessionImportPreview review = co_await reviewing;
    model.importSessions(review.archive, kit::SessionImportPolicy::replaceExisting, nullptr);
    for (const GridPolicy &row : gridPolicies) {
        Task<> pass = checkGridPolicy(model, check, row);
        co_await pass;
    }
    Task<> scaling = checkScaleFont(model, check);
    co_await scaling;
}

} // namespace

Task<> resizeLockImportChecks(AppModel &model, const Check &check)
{
    Task<> fixture = withSerialFixture([&model, &check](std::string device, int) {
        return checkResizeLock(model, check, std::move(device));
    });
    co_await fixture;
}

} // namespace app::verification
