/*
 * The imported resize opt-in checks (applicationResizeImportChecks in suite_entries.h), one
 * serial fixture call: "application-resize.reg" previewed with its two serial sessions bound to
 * the fixture's slave and the malformed third skipped, imported, then each session opened on the
 * fixture and sent ESC [ 8 ; 18 ; 66 t and a marker line from the line's far end: the session
 * that allows remote resizing follows it to 66 x 18, the one with the default block stays at its
 * imported 80 x 24.
 */
#include "app/verification/core/suite_entries.h"

#include "app/application/app_model.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/require.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/serial_fixture.h"
#include "app/window/terminal_window_controller.h"

#include <QScopeGuard>

#include <algorithm>
#include <array>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait resizeImportWait{100, 20ms};
constexpr GridSize importedGrid{80, 24};
constexpr char unopenedPTY[] = "The imported fixture did not open its 80 \u00D7 24 PTY";

// LF between lines, none after the last; the third session's value is no hexadecimal number.
constexpr std::string_view applicationResizeExport =
    "Windows Registry Editor Version 5.00\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\Sessions\\ResizeAllowed]\n"
    "\"Protocol\"=\"serial\"\n"
    "\"SerialLine\"=\"COM7\"\n"
    "\"TermWidth\"=dword:00000050\n"
    "\"TermHeight\"=dword:00000018\n"
    "\"NoRemoteResize\"=dword:00000000\n"
    "[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\Sessions\\ResizeDefault]\n"
    "\"Protocol\"=\"serial\"\n"
    "\"SerialLine\"=\"COM7\"\n"
    "\"TermWidth\"=dword:00000050\n"
    "\"TermHeight\"=dword:00000018\n"
    "[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\Sessions\\ResizeMalformed]\n"
    "\"HostName\"=\"resize.example.com\"\n"
    "\"NoRemoteResize\"=dword:INVALID_RESIZE_FIXTURE";
constexpr std::string_view malformedValue = "INVALID_RESIZE_FIXTURE";

struct ResizePass {
    std::string_view name;
    bool blocked; // the imported no_remote_resize
    GridSize grid; // after the request
};

constexpr std::array<ResizePass, 2> resizePasses{
    {{"ResizeAllowed", false, {66, 18}}, {"ResizeDefault", true, importedGrid}}};

bool previewHolds(const SessionImportPreview &preview, bool storageUnchanged)
{
    return storageUnchanged && preview.archive.profiles().size() == 2 && preview.skippedCount == 1 &&
           sessionNoticeHas(preview.notices, "ResizeAllowed", {"NoRemoteResize allows"}) &&
           sessionNoticeHas(preview.notices, "ResizeMalformed", {"NoRemoteResize"}) &&
           !reportLeaks(reviewReport(preview.notices), malformedValue);
}

// One imported session opened on the fixture, sent the request from the line and stopped; stopped
// on every way out too.
Task<> checkResizePass(AppModel &model, const Check &check, ResizePass pass, int master)
{
    const auto found = std::ranges::find(model.connections(), pass.name, &kit::ConnectionProfile::name);
    require(found != model.connections().end(), "Missing imported application-resize profile");
    model.setSelection(found->id);
    model.loadSelected();
    model.openDraft();
    const QPointer<TerminalSession> session = model.session();
    const TerminalWindowController *controller = model.terminalController();
    require(!model.connectionError() && session && controller && controller->visibleScreenFrame(),
            "Opening the imported fixture requires a logged-in display");
    const auto stopOpened = qScopeGuard([session] {
        if (session)
            session->stop();
    });

    const std::string marker = std::string(pass.name) + "-PROCESS";
    Task<bool> waiting = serialLineReady(session, resizeImportWait);
    const bool ready = co_await waiting;
    require(ready && session && kernelSize(*session) == importedGrid, unopenedPTY);
    Task<> sent =
        sendOnSerialLine(session, master, "\x1b[8;18;66t" + marker + "\r\n", resizeImportWait, unopenedPTY);
    co_await sent;
    Task<> shown = waitForEngineText(*session, marker, resizeImportWait);
    co_await shown;
    check(session && containsText(engineText(*session), marker) &&
              session->options().flag(kit::TerminalFlag::no_remote_resize) == pass.blocked &&
              GridSize{session->columns(), session->rows()} == pass.grid && kernelSize(*session) == pass.grid,
          std::string(pass.name) + " processes an application request with its imported policy and PTY at " +
              std::to_string(pass.grid.columns) + "\u00D7" + std::to_string(pass.grid.rows));

    Task<> ended = stopAndWaitForEnd(session, resizeImportWait);
    co_await ended;
    require(!session || !session->hasChildProcess(), "The serial fixture child did not exit");
}

Task<> checkImportedResize(AppModel &model, const Check &check, std::string device, int master)
{
    const std::filesystem::path file = model.dataFolder() / "application-resize.reg";
    const std::vector<kit::ConnectionProfile> before = model.connections();
    Task<SessionImportPreview> previewing = reviewWrittenExport(
        model, file, std::string(applicationResizeExport),
        {{"ResizeAllowed", device}, {"ResizeDefault", device}}, "Missing application-resize import preview");
    const SessionImportPreview preview = co_await previewing;
    check(
        previewHolds(preview, model.connections() == before),
        "Registry preview reports the opt-in and malformed sibling without saving or exposing rejected data");
    model.importSessions(preview.archive, kit::SessionImportPolicy::replaceExisting, nullptr);
    for (const ResizePass &pass : resizePasses) {
        Task<> opened = checkResizePass(model, check, pass, master);
        co_await opened;
    }
}

} // namespace

Task<> applicationResizeImportChecks(AppModel &model, const Check &check)
{
    Task<> fixture = withSerialFixture([&model, &check](std::string device, int master) {
        return checkImportedResize(model, check, std::move(device), master);
    });
    co_await fixture;
}

} // namespace app::verification
