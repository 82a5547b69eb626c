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
#include "app/verification/core/launch_round_trip.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/sheet_selftest.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/protocols/live_transport_preferences_checks.h"
#include "app/verification/protocols/native_case_run.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/connection_profile.h"

#include <cstdlib>
#include <stdexcept>

namespace app::verification {

namespace {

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

    saveAsDefaultSettings(model, fixture);
    check(storeHasBaseVersion(), "transport preferences fixture uses saved-session format 32");
    check(newConfigurationsStartWith(options), "saved transport defaults are restored in new configurations");

    const bool opened = model.connect(fixture);
    TerminalWindowController *launched = model.terminalController();
    require(opened && launched, "Transport metadata fixture failed to launch");
    const SessionWorkspace &workspace = launched->workspace();
    Task<> restarted =
        restartBetweenReaps(model, workspace, options, check,
                            "Restart retains launched transport preferences despite draft edits");
    co_await restarted;
    check(!workspace.session().hasChildProcess(),
          "inactive serial transport preferences do not prevent ordinary helper failure/reap");

    saveAsDefaultSettings(model, blankDraft());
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
