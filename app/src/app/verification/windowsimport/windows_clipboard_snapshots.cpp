/*
 * The "windows-clipboard" suite and its native input check (windows_clipboard_snapshots.h): the
 * CtrlShiftIns and CtrlShiftCV choices of a mixed export reviewed beside a seeded "Clipboard
 * migration", captured, cancelled, imported with Replace Existing, reloaded, archived, undone and
 * redone, the source kept and an invalid-only export refused; then three imported sessions' Copy
 * pages, each followed by its choices driven as key presses.
 */
#include "app/verification/windowsimport/windows_clipboard_snapshots.h"

#include "app/application/app_model.h"
#include "app/canvas/mouse_routing.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/core/report_text.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/synthetic_input.h"
#include "app/verification/windowsimport/keep_existing_import.h"

#include "kit/base/profile_error.h"

#include <QWidget>

#include <array>
#include <memory>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
using kit::ClipboardShortcutMode;
namespace M = EngineMouse;

constexpr std::string_view exportName = "Clipboard targets.reg";
constexpr std::string_view invalidMarker = "PRIVATE_";
constexpr char invalidTargetHost[] = "invalid-target.example.com";
constexpr std::size_t importedSessions = 3;
constexpr std::size_t skippedSessions = 1;

const std::string readyMarker = "WINDOWS_CLIPBOARD_READY";
const std::string copiedWord = "WINDOWS_COPY";
// "A", NUL, "B", CR LF and the euro sign: the paste drops the NUL and sends CR LF as one CR.
const std::string readerText("A\0B\r\n\xE2\x82\xAC", 8);

RegistrySection clipboardSection(std::string_view name, std::string host, std::vector<RegistryValue> choices)
{
    RegistrySection section{sessionSectionPath(name), {{"HostName", std::move(host)}}};
    section.values.insert(section.values.end(), choices.begin(), choices.end());
    return section;
}

std::string clipboardExport(const std::vector<RegistrySection> &sections)
{
    return registryExport(sections, {.finalLineFeed = false});
}

// A number where the importer takes only keywords.
std::string invalidOnlyExport()
{
    return clipboardExport(
        {clipboardSection("Invalid", invalidTargetHost, {{"CtrlShiftIns", std::uint32_t{1}}})});
}

// The saved session the import replaces, with the Insert keys on the system clipboard.
kit::ConnectionProfile seededMigration()
{
    kit::ConnectionProfile seeded("Clipboard migration", kit::ConnectionKind::ssh, "existing.example.com",
                                  std::nullopt, "", "", 9600);
    kit::TerminalOptions options;
    options.insertClipboardMode = ClipboardShortcutMode::system;
    seeded.setTerminalOptions(options);
    return seeded;
}

bool reviewExplained(const SessionImportPreview &preview)
{
    return preview.archive.profiles().size() == importedSessions && preview.skippedCount == skippedSessions &&
           someNoticeHasBoth(preview, "No action", "without clipboard access or terminal input") &&
           someNoticeHasBoth(preview, "CtrlShiftIns", "Windows default") &&
           someNoticeHasBoth(preview, "Named clipboard", "Kestrune process") &&
           !reportLeaks(reviewReport(preview.notices), invalidMarker);
}

// The Windows defaults: Insert on the system clipboard, Control-Shift C/V not.
bool windowsDefaults(const kit::TerminalOptions &options)
{
    return options.insertClipboardMode == ClipboardShortcutMode::system &&
           options.controlShiftClipboardMode != ClipboardShortcutMode::system;
}

bool choicesImported(const Profiles &imported, const kit::ConnectionProfile &seeded)
{
    const kit::ConnectionProfile *migration = firstNamed(imported, "Clipboard migration");
    const kit::ConnectionProfile *defaults = defaultSettingsOf(imported);
    const kit::ConnectionProfile *selection = firstNamed(imported, "Selection target");
    if (!migration || !defaults || !selection)
        return false;
    const kit::TerminalOptions cv = migration->terminalOptions();
    const kit::TerminalOptions targets = selection->terminalOptions();
    return migration->id == seeded.id && cv.insertClipboardMode != ClipboardShortcutMode::system &&
           cv.controlShiftClipboardMode == ClipboardShortcutMode::system &&
           windowsDefaults(defaults->terminalOptions()) &&
           targets.insertClipboardMode == ClipboardShortcutMode::selection &&
           targets.controlShiftClipboardMode == ClipboardShortcutMode::named &&
           targets.controlShiftClipboardName == "Shared notes";
}

bool importedWhole(const Profiles &imported, const kit::ConnectionProfile &seeded)
{
    return choicesImported(imported, seeded) && imported.size() == importedSessions &&
           reloadStoredSessions().connections == imported && archiveRoundTrip(imported) == imported &&
           !reportLeaks(kit::SessionArchive(imported).encoded(), invalidMarker);
}

// The flow up to its PASS line; answers the imported list.
Task<Profiles> importClipboardTargets(AppModel &model, std::string directory)
{
    makeSnapshotFolder(directory);
    const std::filesystem::path file = model.dataFolder() / exportName;
    const std::string written = clipboardTargetsExport();
    writeRegistryExport(file, written);
    const kit::ConnectionProfile seeded = seededMigration();
    const Profiles before{seeded};
    model.persistConnections(before);

    const auto reviewHolds = [&model, &before](const SessionImportPreview &preview) {
        return reviewExplained(preview) && model.connections() == before && startedNothing(model);
    };
    Task<kit::SessionArchive> reviewing =
        checkedReview(model, file, reviewHolds,
                      "Clipboard review lost semantics, exposed target names or changed data/processes");
    const kit::SessionArchive reviewed = co_await reviewing;
    Task<> cancelling = captureAndCancel(model, directory, before, "Clipboard review Cancel changed storage",
                                         "clipboard-import-review");
    co_await cancelling;

    const auto importHolds = [&seeded](const Profiles &imported) { return importedWhole(imported, seeded); };
    const KeepExistingSentences sentences{
        "Clipboard migration Undo unavailable",
        "Clipboard import/reload/archive lost independent choices or retained private target names",
        "Clipboard import Undo failed", "Clipboard import Redo failed"};
    const KeptImport kept = importOnEmptiedUndo(model, reviewed, importHolds, sentences,
                                                kit::SessionImportPolicy::replaceExisting);
    require(windowsDefaults(reloadStoredSessions().draft.terminalOptions()),
            "Windows clipboard defaults did not reach a fresh draft");
    undoThenRedo(model, kept, before, sentences);
    const Profiles &imported = kept.imported;
    const std::string changed = "Clipboard import changed its source";
    require(readSourceBack(file, written.size(), changed) == written, changed);

    const std::string invalidChanged = "Invalid-only clipboard import changed data/processes";
    Task<> refusing =
        refuseUnsupportedExport(model, file, invalidOnlyExport(), imported, invalidChanged, invalidChanged);
    co_await refusing;
    require(startedNothing(model), invalidChanged);
    printLine(
        "PASS Windows clipboard mixed review/Cancel/replacement/import/reload/archive/Undo/Redo, defaults "
        "and invalid-only preservation; source unchanged and target invalid values sanitized; named "
        "targets retained as reviewed metadata; no clipboard/terminal/agent during import");
    co_return imported;
}

struct CopyPage {
    std::string_view page; // in the images' names
    std::string_view session;
};

constexpr std::array<CopyPage, 3> copyPages{{
    {"cv", "Clipboard migration"},
    {"insert", "Default Settings"},
    {"selection", "Selection target"},
}};

Task<> windowsClipboardRun(AppModel &model, std::string directory)
{
    Task<Profiles> importing = importClipboardTargets(model, directory);
    const Profiles imported = co_await importing;
    for (const CopyPage &row : copyPages) {
        const kit::ConnectionProfile *profile = firstNamed(imported, row.session);
        require(profile != nullptr, "Missing imported clipboard session");
        model.showConfiguration(false);
        model.setDraft(*profile);
        model.setCategory("Window/Selection/Copy");
        Task<> captured = captureAppearancePair(model.configurationWindow(), directory,
                                                "clipboard-import-" + std::string(row.page));
        co_await captured;
        Task<> input = windowsClipboardInput(model, profile->terminalOptions());
        co_await input;
    }
    model.disconnectAll();
}

// What one set of choices must do to the chords.
struct ExpectedInput {
    std::string label;
    std::vector<int> bytes;
    std::vector<std::string> copies; // written to the system clipboard
    int reads = 0; // of the system clipboard
};

std::vector<int> bytesOf(std::string_view text)
{
    std::vector<int> bytes;
    for (const char byte : text)
        bytes.push_back(static_cast<unsigned char>(byte));
    return bytes;
}

// The selection case pastes the word from the terminal's own clipboards twice; otherwise one
// chord pastes the reader's text.
ExpectedInput expectedInput(const kit::TerminalOptions &options)
{
    if (options.insertClipboardMode == ClipboardShortcutMode::selection) {
        const std::string paste = "\x1b[200~" + copiedWord + "\x1b[201~";
        return {"Selection clipboard", bytesOf(paste + paste), {}, 0};
    }
    const bool controlShift = options.controlShiftClipboardMode == ClipboardShortcutMode::system;
    return {controlShift ? "C/V only" : "Windows-default Insert only",
            bytesOf("\x1b[200~AB\r\xE2\x82\xAC\x1b[201~"),
            {copiedWord},
            1};
}

struct SystemClipboardUse {
    std::vector<std::string> copies;
    int reads = 0;
};

std::shared_ptr<SystemClipboardUse> countSystemClipboard(TerminalSession &session)
{
    auto use = std::make_shared<SystemClipboardUse>();
    session.clipboardWriter = [use](const std::string &text) { use->copies.push_back(text); };
    session.clipboardReader = [use] {
        ++use->reads;
        return std::optional<std::string>(readerText);
    };
    return use;
}

// The double click on the fed word and its release.
void selectWord(TerminalSession &session)
{
    session.mouse(M::doubleClick, M::left, 2, 1, Qt::NoModifier);
    session.mouse(M::release, M::left, 2, 1, Qt::NoModifier);
}

constexpr std::uint32_t controlShift = modifier::control | modifier::shift;
constexpr std::uint32_t insertKey = modifier::function | modifier::numericPad;

void press(QWidget &window, int code, std::uint32_t flags) { sendKeyDown(window, keyEvent(code, flags)); }

} // namespace

std::string clipboardTargetsExport()
{
    return clipboardExport({
        clipboardSection("Clipboard%20migration", "migration.example.com",
                         {{"CtrlShiftIns", std::string("none")}, {"CtrlShiftCV", std::string("explicit")}}),
        clipboardSection("Default%20Settings", "", {}),
        clipboardSection(
            "Selection%20target", "selection.example.com",
            {{"CtrlShiftIns", std::string("implicit")}, {"CtrlShiftCV", std::string("custom:Shared notes")}}),
        clipboardSection("Invalid%20target", invalidTargetHost,
                         {{"CtrlShiftCV", std::string("PRIVATE_INVALID_TARGET")}}),
    });
}

Task<> windowsClipboardInput(AppModel &model, kit::TerminalOptions options)
{
    const ExpectedInput expected = expectedInput(options);
    auto fixture = std::make_unique<TerminalSession>(options);
    fixture->launch(
        shellRequest(model, {"-c", byteEchoCommand(readyMarker, static_cast<int>(expected.bytes.size()))},
                     "Migrated clipboard"));
    TerminalSession &session = *fixture;
    model.replace(std::move(fixture), model.terminalController());

    Task<> ready = waitForEngineText(session, readyMarker, {80, 25ms});
    co_await ready;
    const FixtureView view = sessionView(model, session);
    require(containsText(engineText(session), readyMarker) && view.canvas,
            "Migrated clipboard PTY/canvas not ready");
    focusView(*view.window, *view.canvas);
    require(view.window->focusWidget() == view.canvas, "Migrated clipboard fixture cannot focus canvas");

    const std::shared_ptr<SystemClipboardUse> use = countSystemClipboard(session);
    session.feed(copiedWord + "\r\n\x1b[?2004h");
    selectWord(session);
    press(*view.window, keyCode::c, controlShift);
    selectWord(session);
    press(*view.window, keyCode::help, insertKey | modifier::control);
    press(*view.window, keyCode::v, controlShift);
    press(*view.window, keyCode::help, insertKey | modifier::shift);

    Task<> ending = waitForChildEnd(session, {160, 25ms});
    co_await ending;
    if (session.isRunning() || session.hasChildProcess()) {
        session.stop();
        throw kit::ProfileError("Migrated clipboard raw fixture did not exit: " + engineText(session));
    }
    const std::vector<int> received = echoedBytes(engineText(session), readyMarker);
    require(use->copies == expected.copies && use->reads == expected.reads && received == expected.bytes,
            "Migrated clipboard choices did not control native events: copies=" + quotedList(use->copies) +
                ", reads=" + std::to_string(use->reads) + ", bytes=" + numberList(received));
    printLine("PASS imported " + expected.label +
              " choices drive exact native copy/paste/raw bytes and clipboard callback counts");
}

Task<> windowsClipboardSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> concluded =
        concludeSnapshotScenario(model, windowsClipboardRun(model, directory), "SNAPSHOT done " + directory);
    co_await concluded;
}

} // namespace app::verification
