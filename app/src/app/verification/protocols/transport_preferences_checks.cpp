/*
 * The transport preference checks and the "transport-preferences" self-test (core/suite_entries.h):
 * a serial profile with explicit compression, no-delay, keepalive and terminal-type preferences
 * through Save, Load, a reload and an archive, the saved-sessions file's format version, Default
 * Settings, a Restart past draft edits and the failing serial helper reaped. The self-test runs
 * them, then the control checks and, with a connection fixture, the live checks.
 */
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/require.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/sheet_selftest.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/protocols/live_transport_preferences_checks.h"
#include "app/verification/protocols/native_case_run.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/connection_profile.h"

#include <cstdlib>
#include <stdexcept>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

constexpr int reapPasses = 100;
constexpr std::chrono::milliseconds reapStep{20};
constexpr std::int64_t expectedStoreVersion = 32;

kit::ConnectionProfile fixtureProfile()
{
    kit::ConnectionProfile profile("Transport preferences fixture", kit::ConnectionKind::serial,
                                   "/dev/tidewell-preferences-missing", std::nullopt, "", "", 9600);
    profile.closeOnExit = kit::CloseOnExit::never;
    setExplicitTransportPreferences(profile, false, "tidewell-256_test");
    return profile;
}

// The saved-sessions file's top-level "version" is exactly the integer 32.
bool storeHasBaseVersion()
{
    const char *store = std::getenv("APP_STORE");
    require(store != nullptr, "Missing transport test store");
    const std::optional<std::string> bytes = readWholeFile(store);
    if (!bytes)
        throw std::runtime_error(std::string("The saved-sessions file ") + store + " cannot be read.");
    const kit::Json document = kit::Json::parse(*bytes);
    if (!document.is_object() || !document.contains("version"))
        return false;
    const kit::Json &version = document.at("version");
    return version.is_number_integer() && version.get<std::int64_t>() == expectedStoreVersion;
}

Task<> waitForReap(const TerminalWindowController &controller)
{
    for (int pass = 0; pass < reapPasses && controller.workspace().session().hasChildProcess(); ++pass)
        co_await pause(reapStep);
}

void clearDefaultSettings(AppModel &model)
{
    model.setDraft(blankDraft());
    model.setSavedName("Default Settings");
    model.saveDraft();
}

Task<> preferencesThenControls(AppModel &model, const Check &check)
{
    co_await transportPreferencesChecks(model, check);
    co_await transportControlChecks(model, check);
}

} // namespace

Task<> transportPreferencesChecks(AppModel &model, const Check &check)
{
    const kit::ConnectionProfile fixture = fixtureProfile();
    const kit::ConnectionOptions options = fixture.connectionOptions();
    check(survivesSaveLoadReload(model, fixture), "explicit transport preferences survive Save/Load/reload");
    check(survivesArchive(fixture), "explicit transport preferences survive portable archives");

    model.setDraft(fixture);
    model.setSavedName("Default Settings");
    model.saveDraft();
    check(storeHasBaseVersion(), "transport preferences fixture uses saved-session format 32");
    {
        const AppModel fresh;
        check(fresh.draft().connectionOptions() == options,
              "saved transport defaults are restored in new configurations");
    }

    const bool opened = model.connect(fixture);
    TerminalWindowController *launched = model.terminalController();
    require(opened && launched, "Transport metadata fixture failed to launch");
    TerminalWindowController &controller = *launched;
    co_await waitForReap(controller);
    model.updateDraft(
        [](kit::ConnectionProfile &draft) { draft.setConnectionOptions(kit::ConnectionOptions()); });
    model.reconnect();
    const std::optional<kit::ConnectionProfile> &recorded = controller.workspace().profile;
    check(recorded && recorded->connectionOptions() == options,
          "Restart retains launched transport preferences despite draft edits");
    co_await waitForReap(controller);
    check(!controller.workspace().session().hasChildProcess(),
          "inactive serial transport preferences do not prevent ordinary helper failure/reap");

    clearDefaultSettings(model);
    model.disconnectAll();
}

Task<> transportPreferencesSelftest(AppModel &model, bool)
{
    Task<> run = sheetSelftest(model, {preferencesThenControls, "transportPreferencesChecks",
                                       liveTransportPreferencesChecks, "liveTransportPreferencesChecks",
                                       transportFixtureVariable});
    co_await run;
}

} // namespace app::verification
