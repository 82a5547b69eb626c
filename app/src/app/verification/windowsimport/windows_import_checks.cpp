/*
 * The core Windows import checks (windowsImportChecks in suite_entries.h): the seven delegated
 * groups, then the fixture export reviewed beside a running local terminal, cancelled, imported
 * with Replace Existing, undone and redone; the migration half follows
 * (windows_import_steps.h).
 */
#include "app/application/app_model.h"
#include "app/import/session_import_preview.h"
#include "app/model/undo_registry.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/core/require.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/windowsimport/terminal_settings_import_checks.h"
#include "app/verification/windowsimport/window_size_import_checks.h"
#include "app/verification/windowsimport/windows_import_fixture.h"
#include "app/verification/windowsimport/windows_import_steps.h"

#include "kit/records/session_archive.h"

#include <algorithm>
#include <array>
#include <optional>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

using Profiles = std::vector<kit::ConnectionProfile>;
using CheckGroup = Task<> (*)(AppModel &model, const Check &check);

// In this order; the first throw ends the whole group.
constexpr std::array<CheckGroup, 7> delegatedGroups{
    terminalSettingsImportChecks,   windowsDimensionChecks, openingSizeEditorChecks,
    resizeLockImportChecks,         zoomResizeChecks,       applicationResizeImportChecks,
    windowsTextPaddingImportChecks,
};

bool runningStill(const QPointer<TerminalSession> &running) { return running && running->isRunning(); }

bool holdsCafeOverTelnet(const Profiles &profiles)
{
    return std::ranges::any_of(profiles, [](const kit::ConnectionProfile &profile) {
        return profile.name == "Caf\u00e9" && profile.kind == kit::ConnectionKind::telnet;
    });
}

bool holdsDefaultSettings(const Profiles &profiles)
{
    return std::ranges::any_of(profiles, [](const kit::ConnectionProfile &profile) {
        return profile.id == kit::SessionArchive::defaultSettingsID;
    });
}

// Steps 13 to 18: the review, its leak checks, Cancel and the reload probe; answers the
// reviewed archive.
Task<kit::SessionArchive> reviewThenCancel(AppModel &model, Check check, ImportedFixture fixture)
{
    const Profiles seededOnly{fixture.seeded};
    Task<> previewing = previewForReview(model, fixture.exportFile);
    co_await previewing;
    const std::optional<SessionImportPreview> &preview = model.importPreview();
    require(preview.has_value(), "Windows import review missing");
    const kit::SessionArchive reviewed = preview->archive;
    check(reviewed.profiles().size() == 4 && preview->skippedCount == 1 && model.connections() == seededOnly,
          "Registry preview converts supported sessions and reports skipped dependencies without persisting");
    const std::string report = reviewReport(preview->notices);
    check(report.find("ProxyPassword") != std::string::npos &&
              !reportLeaks(report, plantedPassword, passwordLeakPrefix) &&
              !reportLeaks(report, plantedHostKey, hostKeyLeakPrefix),
          "conversion report names omissions without exposing secret or host-key values");

    model.setImportPreview(std::nullopt);
    co_await pause(100ms);
    check(reloadStoredSessions().connections == seededOnly && runningStill(fixture.running),
          "Cancel Registry import preserves storage and the running session");
    co_return reviewed;
}

// Steps 19 to 25: the import over the seeded session, Undo and Redo; answers the imported list.
Task<Profiles> importUndoRedo(AppModel &model, Check check, ImportedFixture fixture,
                              kit::SessionArchive reviewed)
{
    Task<> previewing = previewForReview(model, fixture.exportFile);
    co_await previewing;
    UndoRegistry *undo = configurationUndo(model);
    require(undo != nullptr, "Configuration Undo manager missing");
    undo->removeAllActions();
    model.importSessions(reviewed, kit::SessionImportPolicy::replaceExisting, undo);
    const Profiles imported = model.connections();
    check(imported.size() == 4 && imported.front().id == fixture.seeded.id &&
              imported.front().host == registryWorkHost && reloadStoredSessions().connections == imported,
          "Registry replacement preserves matching identity and persists converted metadata");
    check(holdsDefaultSettings(imported) && holdsCafeOverTelnet(imported),
          "Registry import preserves Default Settings and decoded Unicode names/protocols");

    undo->undo();
    check(model.connections() == Profiles{fixture.seeded},
          "Undo Registry import restores the existing sessions");
    undo->redo();
    check(model.connections() == imported && fixture.running && model.session() == fixture.running.data() &&
              fixture.running->isRunning(),
          "Redo Registry import preserves the running PTY");
    co_return imported;
}

} // namespace

Task<> windowsImportChecks(AppModel &model, const Check &check)
{
    for (const CheckGroup group : delegatedGroups) {
        Task<> running = group(model, check);
        co_await running;
    }

    ImportedFixture fixture{seedSavedSession(model, "Registry Work", std::string(seededHost)),
                            nullptr,
                            model.dataFolder() / "sessions.REG",
                            {}};
    model.localTerminal();
    fixture.running = model.session();
    model.showConfiguration(false);
    co_await pause(200ms);
    writeRegistryExport(fixture.exportFile, windowsImportFixture());

    Task<kit::SessionArchive> reviewing = reviewThenCancel(model, check, fixture);
    const kit::SessionArchive reviewed = co_await reviewing;
    Task<Profiles> importing = importUndoRedo(model, check, fixture, reviewed);
    fixture.imported = co_await importing;

    Task<> migration = windowsImportMigrationChecks(model, check, std::move(fixture));
    co_await migration;
}

} // namespace app::verification
