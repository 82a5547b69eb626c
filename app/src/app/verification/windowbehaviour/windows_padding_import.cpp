/*
 * The Windows text padding import checks (windowsTextPaddingImportChecks in suite_entries.h), one
 * serial fixture call: "window-border.reg" previewed with its two serial sessions bound to the
 * fixture's slave and the malformed third skipped, imported, then each session opened on the
 * fixture, moved onto a 2x display when there is one, fed its marker through the connection
 * helper and measured: the gap between the canvas edge and the grid is the padding plus the
 * sunken edge in backing pixels, and canvas, session and kernel all hold 80 x 24.
 */
#include "app/verification/windowbehaviour/windows_padding_import.h"

#include "app/verification/core/suite_entries.h"

#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/report_text.h"
#include "app/verification/core/require.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/serial_fixture.h"
#include "app/verification/core/window_steps.h"
#include "app/verification/windowbehaviour/padded_canvas_measures.h"
#include "app/verification/windowbehaviour/two_x_placement.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/files/private_session_file.h"

#include <QPointer>
#include <QScopeGuard>
#include <QScreen>

#include <algorithm>
#include <array>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait fixtureWait{100, 20ms};
constexpr GridSize importedGrid{80, 24};

// LF between lines, none after the last; the third session's padding is no hexadecimal number.
constexpr std::string_view windowBorderExport =
    "Windows Registry Editor Version 5.00\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\Sessions\\Padded]\n"
    "\"Protocol\"=\"serial\"\n"
    "\"SerialLine\"=\"COM7\"\n"
    "\"TermWidth\"=dword:00000050\n"
    "\"TermHeight\"=dword:00000018\n"
    "\"SunkenEdge\"=dword:00000001\n"
    "\"WindowBorder\"=dword:00000010\n"
    "[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\Sessions\\Flush]\n"
    "\"Protocol\"=\"serial\"\n"
    "\"SerialLine\"=\"COM7\"\n"
    "\"TermWidth\"=dword:00000050\n"
    "\"TermHeight\"=dword:00000018\n"
    "\"SunkenEdge\"=dword:00000000\n"
    "\"WindowBorder\"=dword:00000000\n"
    "[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\Sessions\\BadPadding]\n"
    "\"HostName\"=\"padding.example.com\"\n"
    "\"WindowBorder\"=dword:INVALID_PADDING_FIXTURE";
constexpr std::string_view malformedValue = "INVALID_PADDING_FIXTURE";

struct PaddedSession {
    std::string_view name;
    std::int64_t padding; // points
    bool sunkenEdge;

    // Worked out here, not by the canvas's geometry, which is what is measured.
    double inset() const { return double(padding) + (sunkenEdge ? 2 : 0); }
    std::string marker() const { return std::string(name) + "-GRID-READY"; }
};

constexpr std::array<PaddedSession, 2> paddedSessions{{{"Padded", 16, true}, {"Flush", 0, false}}};

} // namespace

bool windowBorderPreviewHolds(const SessionImportPreview &preview, bool storageUnchanged)
{
    const bool echoesMalformed =
        std::ranges::any_of(preview.notices, [](const kit::WindowsImportNotice &notice) {
            return notice.message.find(malformedValue) != std::string::npos;
        });
    return storageUnchanged && preview.archive.profiles().size() == 2 && preview.skippedCount == 1 &&
           sessionNoticeHas(preview.notices, "Padded", {"16 pt", "one point on this computer"}) &&
           sessionNoticeHas(preview.notices, "Flush", {"0 pt"}) &&
           sessionNoticeHas(preview.notices, "BadPadding", {"WindowBorder"}) && !echoesMalformed;
}

namespace {

// On the chosen 2x screen, when there is one.
Task<> placeOnChosenScreen(QWidget &window, QScreen *screen)
{
    if (!screen)
        co_return;
    Task<bool> placed = moveOntoTwoXScreen(window, *screen, QPoint(40, 40));
    require(co_await placed, "Imported padding fixture did not reach the 2x display");
}

bool savedInAFreshModel(const kit::ConnectionProfile &profile)
{
    return std::ranges::count(reloadStoredSessions().connections, profile) > 0;
}

std::string sessionSentence(const PaddedSession &row, QSizeF gap, const QWidget &window, double scale)
{
    const QScreen *screen = window.screen();
    const std::string where = screen ? screen->name().toStdString() : "an offscreen canvas";
    return std::string(row.name) + " opens at " + std::to_string(std::int64_t(row.inset())) + " pt, " +
           std::to_string(std::int64_t(gap.width())) + "\u00D7" + std::to_string(std::int64_t(gap.height())) +
           " backing-pixel gap on " + where + " at " + decimalText(scale) + "\u00D7, kernel PTY 80\u00D724";
}

// Conditions 1 to 10 of one opened session, in order.
bool sessionHolds(const PaddedSession &row, const kit::ConnectionProfile &profile,
                  const TerminalSession &session, const TerminalCanvas &canvas, QSizeF gap, double scale)
{
    const kit::TerminalOptions &options = session.options();
    const double inset = row.inset();
    const QSizeF size = paddedCanvasSize(importedGrid, canvas.cellSize(), inset, scrollbarWidth(options));
    return containsText(engineText(session), row.marker()) && savedInAFreshModel(profile) &&
           options.sunkenEdge == row.sunkenEdge && options.textPadding == row.padding &&
           gap.width() == scale * inset && gap.height() == scale * inset && canvas.width() == size.width() &&
           canvas.height() == size.height() && session.columns() == importedGrid.columns &&
           session.rows() == importedGrid.rows && kernelSize(session) == importedGrid;
}

// One imported session opened, placed, fed its marker, measured and stopped; stopped on every
// way out too.
Task<> checkOpenedSession(AppModel &model, const Check &check, const PaddedSession &row, int master,
                          QScreen *twoX)
{
    const auto found = std::ranges::find(model.connections(), row.name, &kit::ConnectionProfile::name);
    require(found != model.connections().end(), "Missing imported padding profile");
    const kit::ConnectionProfile profile = *found;
    model.setSelection(profile.id);
    model.loadSelected();
    model.openDraft();
    auto *window = model.terminalController()
                       ? qobject_cast<TerminalHostWindow *>(model.terminalController()->window())
                       : nullptr;
    require(!model.connectionError() && model.session() && window, "Could not open imported padding profile");
    const QPointer<TerminalSession> session = model.session();
    const auto stopOpened = qScopeGuard([session] {
        if (session)
            session->stop();
    });

    Task<> placing = placeOnChosenScreen(*window, twoX);
    co_await placing;
    const std::string marker = row.marker();
    Task<> sent = sendOnSerialLine(session, master, marker, fixtureWait,
                                   "Imported padding fixture did not open its serial PTY");
    co_await sent;
    Task<> shown = waitForEngineText(*session, marker, fixtureWait);
    co_await shown;

    layoutContent(*window);
    const TerminalCanvas *canvas = window->terminalCanvas;
    require(canvas != nullptr, "Missing imported padding canvas");
    const double scale = window->devicePixelRatio();
    const QSizeF gap = backingGap(*canvas, session->options(), scale);
    check(sessionHolds(row, profile, *session, *canvas, gap, scale),
          sessionSentence(row, gap, *window, scale));

    Task<> ended = stopAndWaitForEnd(session, fixtureWait);
    co_await ended;
    require(!session || !session->hasChildProcess(), "The imported padding fixture child did not exit");
}

Task<> checkImportedPadding(AppModel &model, const Check &check, std::string device, int master)
{
    const std::vector<kit::ConnectionProfile> before = model.connections();
    const std::filesystem::path file = model.dataFolder() / "window-border.reg";
    kit::PrivateSessionFile::write(windowBorderExport, file);
    Task<> previewing = model.previewImportSessions(file, kit::WindowsSessionEncoding::utf8,
                                                    {{"Padded", device}, {"Flush", device}}, false, false);
    co_await previewing;
    const std::optional<SessionImportPreview> preview = model.importPreview();
    require(preview.has_value(), "Missing WindowBorder import preview");
    check(windowBorderPreviewHolds(*preview, model.connections() == before),
          "WindowBorder preview shows explicit point values and flags malformed input without persisting");
    model.importSessions(preview->archive, kit::SessionImportPolicy::replaceExisting, nullptr);

    QScreen *twoX = chosenTwoXScreen();
    for (const PaddedSession &row : paddedSessions) {
        Task<> opened = checkOpenedSession(model, check, row, master, twoX);
        co_await opened;
    }
}

} // namespace

Task<> windowsTextPaddingImportChecks(AppModel &model, const Check &check)
{
    Task<> fixture = withSerialFixture([&model, &check](std::string device, int master) {
        return checkImportedPadding(model, check, std::move(device), master);
    });
    co_await fixture;
}

} // namespace app::verification
