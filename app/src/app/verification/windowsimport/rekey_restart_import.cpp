/*
 * The imported rekey Restart (rekey_restart_import.h): the fixture read, "Restart.reg" imported
 * into the emptied store, the session opened and waited for, the draft edited, Restart and the
 * second wait, then the restarted session's data re-key and the missing host-key cache.
 */
#include "app/verification/windowsimport/rekey_restart_import.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/data_rekey_session.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/core/require.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/verification/core/suite_entries.h"
#include "app/window/terminal_window_controller.h"

#include <QPointer>

namespace app::verification {

namespace {

constexpr char restartMarker[] = "MIGRATED_REKEY_OK";
// 96 KiB, six times the data limit, then a pause and the marker.
constexpr char restartCommand[] = "head -c 98304 /dev/zero; sleep 0.6; printf 'MIGRATED_%s_OK\\n' REKEY";
constexpr char restartNotLaunched[] = "Imported retained session did not launch";

std::string restartExport(const LoginFixture &fixture)
{
    const RegistrySection session{sessionSectionPath("Restart"),
                                  {{"HostName", std::string("127.0.0.1")},
                                   {"PortNumber", std::uint32_t(fixture.port)},
                                   {"UserName", std::string("test")},
                                   {"PublicKeyFile", fixture.privateKeyPath},
                                   {"SSHManualHostKeys", fixture.fingerprint},
                                   {"TryAgent", 0u},
                                   {"NoPTY", 1u},
                                   {"CloseOnExit", 0u},
                                   {"RekeyTime", 0u},
                                   {"RekeyBytes", std::string("16K")},
                                   {"RemoteCommand", std::string(restartCommand)}}};
    return registryExport({session});
}

// The export imported over an empty store; answers the imported session.
Task<kit::ConnectionProfile> importedRestartSession(AppModel &model, const LoginFixture &fixture)
{
    const std::filesystem::path file = model.dataFolder() / "Restart.reg";
    writeRegistryExport(file, restartExport(fixture));
    model.showConfiguration(false);
    Task<> previewing = previewForReview(model, file);
    co_await previewing;
    const std::optional<SessionImportPreview> preview = model.importPreview();
    require(preview.has_value(), "Restart import preview missing");
    model.setImportPreview(std::nullopt);
    model.importSessions(preview->archive, kit::SessionImportPolicy::replaceExisting, nullptr);
    require(!model.connections().empty(), restartNotLaunched);
    co_return model.connections().front();
}

// Both limits switched off in the draft, one change at a time, while no session runs.
void editDraftLimits(AppModel &model)
{
    const auto limit = [&model](std::optional<std::string> kit::ConnectionOptions::*field,
                                std::string value) {
        model.updateDraft([&](kit::ConnectionProfile &draft) {
            kit::ConnectionOptions options = draft.connectionOptions();
            options.*field = value;
            draft.setConnectionOptions(options);
        });
    };
    limit(&kit::ConnectionOptions::sshRekeyData, "0");
    limit(&kit::ConnectionOptions::sshRekeyMinutes, "35791");
}

Task<> restartImportedSession(AppModel &model)
{
    const LoginFixture fixture = readRestartFixture();
    Task<kit::ConnectionProfile> importing = importedRestartSession(model, fixture);
    const kit::ConnectionProfile captured = co_await importing;
    require(captured.closeOnExit == kit::CloseOnExit::never && model.connect(captured, nullptr) &&
                model.terminalController(),
            restartNotLaunched);
    TerminalWindowController &window = *model.terminalController();
    Task<> firstRun = sshSessionWait(window, std::string(restartMarker), true);
    co_await firstRun;

    const QPointer<TerminalSession> first = &window.workspace().session();
    model.activate(window);
    editDraftLimits(model);
    TerminalWindowController *current = model.terminalController();
    require(current && current->workspace().canReconnect(), "Imported retained session cannot Restart");
    model.reconnect();
    const SessionWorkspace &workspace = current->workspace();
    require(first.data() != &workspace.session() && workspace.profile == captured,
            "Restart did not replace child with captured profile");
    Task<> secondRun = sshSessionWait(*current, std::string(restartMarker), true);
    co_await secondRun;
    require(loggedDataRekey(current->workspace().session().eventLog()) && sshTrustUntouched(model),
            "Fresh restarted helper lost migrated limits/trust policy");
    model.disconnectAll();
}

} // namespace

LoginFixture readRestartFixture()
{
    static const LoginFixtureRefusals refusals{
        {missingRestartFixture, missingRestartFixture, invalidRestartFixture}, invalidRestartFixture};
    return readLoginFixture("APP_CONNECTION_FIXTURE_INFO", refusals);
}

Task<> windowsRekeyRestart(AppModel &model, const std::string &directory, bool)
{
    co_await concludeSnapshotScenario(
        model, restartImportedSession(model),
        "PASS remaining-only imported Restart: two distinct actual sessions retain "
        "rekey limits despite draft edits; SNAPSHOT done " +
            directory);
}

} // namespace app::verification
