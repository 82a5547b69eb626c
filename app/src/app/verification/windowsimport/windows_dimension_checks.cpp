/*
 * The Windows dimension import checks (window_size_import_checks.h): "dimensions.reg" with a
 * scrollbar-on-the-left grid, a damaged width and a grid in a font that does not exist; the
 * review, the import, the "dimensions.json" round trip and the reload; each grid followed from a
 * /bin/sh child that prints its pseudo-terminal's size at three moments into a window and a
 * reused window; then three windows that are never launched.
 */
#include "app/verification/windowsimport/window_size_import_checks.h"

#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/find_canvas.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/core/require.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/window_steps.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/session_archive.h"

#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <cmath>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Each stage prints its marker word and the size as `stty size` does: rows, a space, columns.
constexpr std::string_view gridScript =
    "printf 'FIRST '; /bin/stty size; read line; printf 'LAYOUT '; /bin/stty size; read line; "
    "printf 'RESIZED '; /bin/stty size";
static_assert(gridScript.size() == 122);

constexpr BoundedWait markerWait{100, 20ms};
constexpr double gridInset = 8; // the default text padding on both sides
constexpr double scrollbarWidth = 16;
constexpr double leftTextOrigin = 20; // the scrollbar on the left, then the padding
constexpr int usualWidth = 900, usualHeight = 600;
const QRect syntheticFrame(20, 30, 1000, 700);

struct GridRow {
    std::string_view name;
    int columns;
    int rows;
    bool scrollbarOnLeft; // else the fallback-font row
};

constexpr std::array<GridRow, 2> gridRows{{{"Left", 61, 15, true}, {"Fallback", 43, 11, false}}};

std::string dimensionsExport()
{
    const auto host = [](std::string_view name) {
        return std::string(name) + "." + std::string(documentationHost);
    };
    const std::vector<RegistrySection> sections{
        {sessionSectionPath("Left"),
         {{"HostName", host("left")},
          {"TermWidth", 0x3du},
          {"TermHeight", 0x0fu},
          {"ScrollbarOnLeft", 1u},
          {"Font", std::string("Menlo-Regular")},
          {"FontHeight", 0x0du}}},
        {sessionSectionPath("Damaged"),
         {{"HostName", host("damaged")}, {"TermWidth", DwordText{"DISPOSABLE_BAD_SIZE"}}}},
        {sessionSectionPath("Fallback"),
         {{"HostName", host("fallback")},
          {"TermWidth", 0x2bu},
          {"TermHeight", 0x0bu},
          {"ScrollBar", 0u},
          {"Font", std::string("Kestrune Missing Fixture Font")},
          {"FontHeight", 0x10u}}},
    };
    return registryExport(sections, {.finalLineFeed = false});
}

bool reviewIsolatesDamaged(const SessionImportPreview &preview)
{
    std::vector<std::string> names;
    for (const kit::ConnectionProfile &profile : preview.archive.profiles())
        names.push_back(profile.name);
    const auto says = [&](const kit::WindowsImportNotice &notice, std::string_view text) {
        return notice.message.find(text) != std::string::npos;
    };
    return names == std::vector<std::string>{"Left", "Fallback"} && preview.skippedCount == 1 &&
           std::ranges::any_of(preview.notices,
                               [&](const auto &notice) {
                                   return notice.session == "Damaged" && says(notice, "TermWidth");
                               }) &&
           std::ranges::none_of(preview.notices,
                                [&](const auto &notice) { return says(notice, "DISPOSABLE_BAD_SIZE"); });
}

// "80×24".
std::string gridText(int columns, int rows)
{
    return std::to_string(columns) + "\u00D7" + std::to_string(rows);
}

// The marker word, then the size as the child prints it.
std::string sizeMarker(std::string_view word, int rows, int columns)
{
    return std::string(word) + std::to_string(rows) + " " + std::to_string(columns);
}

// Whether the session's text holds the marker within the marker wait.
Task<bool> saw(const TerminalSession &session, std::string marker)
{
    Task<> waiting = waitForEngineText(session, marker, markerWait);
    co_await waiting;
    co_return containsText(engineText(session), marker);
}

// Whole cells of `cell` in `length`, cut towards zero.
int wholeCells(double length, double cell) { return int(std::trunc(length / cell)); }

bool sessionHas(const TerminalSession &session, int columns, int rows)
{
    return session.columns() == columns && session.rows() == rows;
}

// The window's content laid out and the canvas of `session` in it, or the sentence thrown.
TerminalCanvas &laidOutCanvas(QWidget &window, const TerminalSession &session, std::string_view missing)
{
    layoutContent(window);
    TerminalCanvas *canvas = findCanvas(&window, &session);
    require(canvas != nullptr, missing);
    return *canvas;
}

TerminalHostWindow &windowOf(const TerminalWindowController &controller, std::string_view missing)
{
    require(controller.window() != nullptr, missing);
    return *controller.window();
}

// The content rectangle of a window whose frame were `frame`: without the decorations and the
// window's own menu bar.
QRect contentRectOfFrame(const QWidget &window, const QRect &frame)
{
    const QRect outer = window.frameGeometry(), inner = window.geometry();
    const int menuBar = window.height() - contentSize(window).height();
    return frame.adjusted(inner.left() - outer.left(), inner.top() - outer.top() + menuBar,
                          inner.right() - outer.right(), inner.bottom() - outer.bottom());
}

// One grid row, from the child's first report to the reused window; the launched session is
// stopped on every way out.
Task<> checkGridRow(AppModel &model, const Check &check, kit::TerminalOptions options, GridRow row)
{
    const std::string name(row.name);
    const int columns = row.columns, rows = row.rows;
    auto owned = std::make_unique<TerminalSession>(options);
    const QPointer<TerminalSession> session = owned.get();
    const auto stopLaunched = qScopeGuard([session] {
        if (session)
            session->stop();
    });
    owned->launch(shellRequest(model, {"-c", std::string(gridScript)}, name));

    // Each wait is awaited by name and apart from the sentence: gcc 12 mishandles temporaries
    // in a full expression that holds a co_await.
    Task<bool> firstWait = saw(*session, sizeMarker("FIRST ", rows, columns));
    const bool first = co_await firstWait;
    check(first, name + " child sees " + gridText(columns, rows) + " before a window exists");

    TerminalWindowController controller(model, std::move(owned));
    TerminalHostWindow &window = windowOf(controller, "Missing terminal window");
    const TerminalCanvas &canvas = laidOutCanvas(window, *session, "Missing terminal canvas");
    const CellSize cell = canvas.cellSize();
    const int expectedWidth =
        int(std::ceil(columns * cell.width + gridInset + (row.scrollbarOnLeft ? scrollbarWidth : 0)));
    const double widthSlack = canvas.width() - expectedWidth;
    const double heightSlack = canvas.height() - (rows * cell.height + gridInset);
    check(widthSlack >= 0 && widthSlack < cell.width && heightSlack >= 0 && heightSlack < cell.height &&
              sessionHas(*session, columns, rows),
          name + " first canvas fits " + gridText(columns, rows) + " measured cells");
    check(row.scrollbarOnLeft ? canvas.geometry().textOriginX() == leftTextOrigin
                              : canvas.height() < contentSize(window).height(),
          name + " initial layout includes its scrollbar or fallback-font notice");

    session->input("\r");
    Task<bool> layoutWait = saw(*session, sizeMarker("LAYOUT ", rows, columns));
    const bool laidOut = co_await layoutWait;
    check(laidOut, name + " PTY still has the saved grid after native layout");

    const QSize before = contentSize(window);
    setContentSize(window, QSize(int(std::ceil(before.width() + 2 * cell.width)), before.height()));
    layoutContent(window);
    session->input("\r");
    Task<bool> resizeWait = saw(*session, sizeMarker("RESIZED ", rows, columns + 2));
    const bool resized = co_await resizeWait;
    check(resized, name + " manual resize updates the same PTY");

    auto replacement = std::make_unique<TerminalSession>(options);
    const TerminalSession &unlaunched = *replacement;
    // Handed back still running; stopped below, or by the guard on an error.
    const std::unique_ptr<TerminalSession> replaced =
        controller.workspace().replaceSession(std::move(replacement));
    controller.observeSession();
    const TerminalCanvas &reused = laidOutCanvas(window, unlaunched, "Missing replacement canvas");
    check(reused.width() == expectedWidth && sessionHas(unlaunched, columns, rows),
          name + " reused window restores the opening grid after manual resize");
    session->stop();
}

kit::TerminalOptions openingGrid(int columns, int rows)
{
    kit::TerminalOptions options;
    options.initialDimensions = kit::TerminalDimensions(columns, rows);
    return options;
}

// A window around a session that is never launched.
std::unique_ptr<TerminalWindowController> unlaunchedWindow(AppModel &model, kit::TerminalOptions options)
{
    return std::make_unique<TerminalWindowController>(model,
                                                      std::make_unique<TerminalSession>(std::move(options)));
}

void checkUsualWindow(AppModel &model, const Check &check)
{
    const auto controller = unlaunchedWindow(model, {});
    const QWidget *window = controller->window();
    check(window && contentSize(*window) == QSize(usualWidth, usualHeight),
          "Session without imported dimensions keeps the usual opening window");
}

void checkSmallestGrid(AppModel &model, const Check &check)
{
    const auto controller = unlaunchedWindow(model, openingGrid(2, 2));
    TerminalHostWindow &window = windowOf(*controller, "Missing minimum-size window");
    const TerminalSession &session = controller->workspace().session();
    const TerminalCanvas &canvas = laidOutCanvas(window, session, "Missing minimum-size canvas");
    const CellSize cell = canvas.cellSize();
    check(canvas.width() == int(std::ceil(2 * cell.width + gridInset + scrollbarWidth)) &&
              canvas.height() == 2 * cell.height + gridInset && sessionHas(session, 2, 2),
          "Smallest supported opening fits exactly two rows and columns");
}

void checkClampedGrid(AppModel &model, const Check &check)
{
    const auto controller = unlaunchedWindow(model, openingGrid(1000, 100));
    TerminalHostWindow &window = windowOf(*controller, "Missing display-fit window");
    controller->applyInitialDimensions(syntheticFrame);
    const TerminalSession &session = controller->workspace().session();
    const TerminalCanvas &canvas = laidOutCanvas(window, session, "Missing display-fit canvas");
    const CellSize cell = canvas.cellSize();
    const QRect limit = contentRectOfFrame(window, syntheticFrame);
    const double width =
        std::min<double>(limit.width(), std::ceil(1000 * cell.width + gridInset + scrollbarWidth));
    const double height = std::min<double>(limit.height(), 100 * cell.height + gridInset);
    const QSize content = contentSize(window);
    check(syntheticFrame.contains(window.frameGeometry()) && content.width() == width &&
              content.height() == height &&
              sessionHas(session, wholeCells(width - gridInset - scrollbarWidth, cell.width),
                         wholeCells(height - gridInset, cell.height)),
          "Large grid fits a synthetic visible screen frame at the inherited font size");
}

// The export reviewed and imported, then the saved sessions sent through "dimensions.json" and
// read back by a fresh model.
Task<std::vector<kit::ConnectionProfile>> importedAndReloaded(AppModel &model, const Check &check)
{
    const fs::path registry = model.dataFolder() / "dimensions.reg";
    writeRegistryExport(registry, dimensionsExport());
    Task<> reviewing =
        model.previewImportSessions(registry, kit::WindowsSessionEncoding::utf8, {}, true, false);
    co_await reviewing;
    const std::optional<SessionImportPreview> review = model.importPreview();
    require(review.has_value(), "Missing Registry size review");
    check(reviewIsolatesDamaged(*review),
          "Registry size review isolates a damaged dimension and preserves both valid siblings");
    model.importSessions(review->archive, kit::SessionImportPolicy::replaceExisting, nullptr);

    const fs::path archive = model.dataFolder() / "dimensions.json";
    kit::SessionArchive(model.connections()).write(archive);
    model.persistConnections({});
    Task<> rereading =
        model.previewImportSessions(archive, kit::WindowsSessionEncoding::utf8, {}, false, false);
    co_await rereading;
    const std::optional<SessionImportPreview> native = model.importPreview();
    require(native.has_value(), "Missing native size review");
    model.importSessions(native->archive, kit::SessionImportPolicy::replaceExisting, nullptr);
    co_return reloadStoredSessions().connections;
}

} // namespace

Task<> windowsDimensionChecks(AppModel &model, const Check &check)
{
    Task<std::vector<kit::ConnectionProfile>> importing = importedAndReloaded(model, check);
    const std::vector<kit::ConnectionProfile> reloaded = co_await importing;
    for (const GridRow &row : gridRows) {
        const auto profile = std::ranges::find(reloaded, row.name, &kit::ConnectionProfile::name);
        require(profile != reloaded.end(), "Missing size fixture");
        Task<> following = checkGridRow(model, check, profile->terminalOptions(), row);
        co_await following;
    }
    checkUsualWindow(model, check);
    checkSmallestGrid(model, check);
    checkClampedGrid(model, check);
}

} // namespace app::verification
