/*
 * The sessions-file scenarios (core/suite_entries.h): a saved "Archive Work" beside a running
 * local terminal; a sessions file that replaces it by name is reviewed without changing
 * anything, cancelled, then imported keeping its id, and the import survives a reload, leaves
 * the terminal running, undoes, redoes and refuses to undo over a later edit; an export reads
 * back with owner-only permissions and a malformed file changes nothing. The "session-archive"
 * self-test runs the group; its snapshots picture the import review sheet in both appearances.
 */
#include "app/application/app_model.h"
#include "app/import/session_import_preview.h"
#include "app/model/undo_registry.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/sheet_selftest.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"
#include "app/window/terminal_window_controller.h"

#include "kit/files/private_session_file.h"
#include "kit/records/session_archive.h"

#include <QDialog>
#include <QPointer>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

using Profiles = std::vector<kit::ConnectionProfile>;

constexpr BoundedWait childrenGoneWait{40, 50ms};
constexpr BoundedWait reviewSheetWait{40, 50ms};
constexpr std::string_view oldHost = "archive-old.invalid";
constexpr std::string_view newHost = "archive-new.invalid";
constexpr std::string_view secondNewHost = "archive-second.invalid";
constexpr std::string_view laterHost = "archive-later.invalid";
constexpr std::string_view productionHost = "archive-production.invalid";

kit::ConnectionProfile archiveProfile(std::string name, std::string_view host,
                                      std::string privateKeyPath = "")
{
    return kit::ConnectionProfile(std::move(name), kit::ConnectionKind::ssh, std::string(host), std::nullopt,
                                  "", std::move(privateKeyPath), 9600);
}

// A copy under a fresh id with another host: what a sessions file brings for a saved name.
kit::ConnectionProfile replacementOf(const kit::ConnectionProfile &profile, std::string_view host)
{
    kit::ConnectionProfile replacement = profile;
    replacement.id = kit::Uuid::random();
    replacement.host = std::string(host);
    return replacement;
}

// The fixture files are written by renaming over their names, so a link planted there is
// replaced, never followed.
void writeFixture(const std::filesystem::path &file, std::string_view bytes)
{
    kit::PrivateSessionFile::write(bytes, file, kit::PrivateSessionFile::newFileMode);
}

bool importedOverStarting(const Profiles &imported, const kit::ConnectionProfile &starting)
{
    if (imported.size() != 2)
        return false;
    const std::optional<kit::TerminalFont> &font = imported[0].terminalOptions().font;
    return imported[0].id == starting.id && imported[0].host == newHost && font && font->size == 17.5;
}

bool ownerOnly(const std::filesystem::path &file)
{
    const std::filesystem::perms permissions = std::filesystem::status(file).permissions();
    return (permissions & std::filesystem::perms::mask) ==
           (std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

bool someWindowHasChild(const AppModel &model)
{
    return std::ranges::any_of(model.terminalWindows(), [](const auto &controller) {
        return controller->workspace().session().hasChildProcess();
    });
}

} // namespace

Task<> sessionArchiveChecks(AppModel &model, const Check &check)
{
    const std::filesystem::path dataFolder = model.dataFolder();
    const std::filesystem::path importFile = dataFolder / "import-fixture.json";
    const kit::ConnectionProfile starting = archiveProfile("Archive Work", oldHost);
    const Profiles before{starting};
    model.persistConnections(before);

    model.localTerminal(kit::TerminalOptions(), kit::LoggingOptions());
    const QPointer<TerminalSession> running = model.session();

    kit::ConnectionProfile replacement = replacementOf(starting, newHost);
    kit::TerminalOptions replacementOptions = starting.terminalOptions();
    replacementOptions.font = kit::TerminalFont{"Menlo-Regular", 17.5};
    replacement.setTerminalOptions(replacementOptions);
    const kit::SessionArchive archive({replacement, archiveProfile("Archive New", secondNewHost)});
    writeFixture(importFile, archive.encoded());

    model.showConfiguration(false);
    co_await pause(200ms);
    Task<> preview = previewForReview(model, importFile);
    co_await preview;
    co_await pause(150ms);
    check(model.connections() == before && model.importPreview() &&
              model.importPreview()->archive.profiles().size() == 2,
          "import review reads metadata without changing saved sessions");

    model.setImportPreview(std::nullopt);
    co_await pause(150ms);
    check(model.connections() == before, "Cancel import leaves the existing profile store unchanged");

    UndoRegistry *undo = configurationUndo(model);
    require(undo, "Configuration has no native Undo manager");
    undo->removeAllActions();
    model.importSessions(archive, kit::SessionImportPolicy::replaceExisting, undo);
    co_await pause(150ms);

    const Profiles imported = model.connections();
    check(importedOverStarting(imported, starting),
          "import replaces a matching name while preserving identity and terminal settings");
    check(reloadStoredSessions().connections == imported && running && model.session() == running &&
              running->isRunning(),
          "import persists across reload and preserves the running terminal");
    undo->undo();
    co_await pause(150ms);
    check(model.connections() == before && reloadStoredSessions().connections == before,
          "Undo import restores the original persisted sessions");
    undo->redo();
    co_await pause(150ms);
    check(model.connections() == imported, "Redo import restores the reviewed result");

    model.save(archiveProfile("Later edit", laterHost));
    co_await pause(150ms);
    const Profiles edited = model.connections();
    undo->undo();
    check(model.connections() == edited && model.connectionError() &&
              model.connectionError()->find("preserved") != std::string::npos,
          "Undo import refuses to overwrite subsequent session edits");

    const std::filesystem::path exportFile = dataFolder / "export-fixture.json";
    kit::SessionArchive(model.connections()).write(exportFile);
    const bool exportOwnerOnly = ownerOnly(exportFile);
    const std::optional<std::string> exported = readWholeFile(exportFile.string());
    require(exported.has_value(), "The sessions export could not be read back.");
    check(kit::SessionArchive::decode(*exported).profiles() == edited && exportOwnerOnly,
          "export round-trips metadata with owner-only file permissions");

    writeFixture(importFile, "invalid archive");
    Task<bool> refusing = previewRefused(model, importFile);
    const bool refused = co_await refusing;
    check(refused && model.connections() == edited && reloadStoredSessions().connections == edited,
          "invalid archives preserve existing sessions");

    model.disconnectAll();
    Task<bool> gone = waitBounded(childrenGoneWait, [&model] { return !someWindowHasChild(model); });
    co_await gone;
}

Task<> sessionArchiveSelftest(AppModel &model, bool)
{
    Task<> run = sheetSelftest(model, {sessionArchiveChecks, "sessionArchiveChecks", nullptr, "", ""});
    co_await run;
}

Task<> sessionArchiveSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> passes = runAppearancePasses(directory, [&model, directory](Appearance appearance) -> Task<> {
        setApplicationAppearance(appearance);
        model.showConfiguration(true);
        const kit::ConnectionProfile development = archiveProfile("Development server", oldHost);
        model.setConnections({development});
        std::optional<SessionImportPreview> review;
        try {
            const kit::SessionArchive archive(
                Profiles{replacementOf(development, newHost),
                         archiveProfile("Production server with a longer saved session name", productionHost,
                                        "/keys/production.qkf")});
            review = SessionImportPreview{kit::Uuid::random(), archive, "Kestrune Sessions.json", {}, 0,
                                          std::nullopt};
        } catch (const std::exception &) {
            endRun(1);
        }
        model.setImportPreview(std::move(review));

        Task<bool> attached =
            waitBounded(reviewSheetWait, [&model] { return reviewSheet(model) != nullptr; });
        co_await attached;
        const QPointer<QDialog> sheet = reviewSheet(model);
        if (!sheet) {
            printLine("SNAPSHOT failed: import review sheet missing");
            endRun(1);
        }
        Task<> captured = capture(snapshotImagePath(directory, "import-review", appearance), sheet, true);
        co_await captured;
        model.setImportPreview(std::nullopt);
        co_await pause(250ms);
    });
    co_await passes;
}

} // namespace app::verification
