/*
 * The prefer-known phases up to the first launch (prefer_known_frame.h): the Windows modes' check
 * of the imported "Enabled" session, which then stands for the scenario profile; in the Windows
 * full mode the helper's stored policy off; Save, Load, a fresh model and an archive; the
 * profile saved as the Default Settings; the first launch, whose live reconfiguration must not
 * offer the Host keys page; then the later phases in run order.
 */
#include "app/application/app_model.h"
#include "app/verification/core/helper_default_settings.h"
#include "app/verification/core/launch_round_trip.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/host_key_question.h"
#include "app/verification/hostkeys/prefer_known_frame.h"
#include "app/verification/hostkeys/prefer_known_phases.h"
#include "app/verification/hostkeys/prefer_known_variants.h"

namespace app::verification {

namespace {

constexpr char hostKeysCategory[] = "Connection/SSH/Host keys";

void persist(PreferKnownRun &run)
{
    AppModel &model = run.model;
    require(survivesPersistence(model, run.profile), "Policy Save/Load/archive failed");
    saveAsDefaultSettings(model, model.draft());
    require(reloadStoredSessions().draft.connectionOptions().sshPreferKnownHostKeys == true,
            "Policy Default Settings failed");
}

Task<TerminalWindowController *> firstLaunch(PreferKnownRun &run)
{
    AppModel &model = run.model;
    TerminalWindowController &window = launchFixtureSession(model, run.profile, "Prefer-known launch failed");
    model.changeSettings();
    require(!model.categoryAvailable(hostKeysCategory), "Live Host keys unexpectedly enabled");
    model.cancelConfiguration();
    Task<> completed = preferKnownCompleted(run, window);
    co_await completed;
    co_return &window;
}

} // namespace

Task<> preferKnownImportCheck(PreferKnownRun &run)
{
    const auto enabled = run.imported.find("Enabled");
    constexpr char lost[] = "Imported enabled policy/pins lost";
    require(enabled != run.imported.end(), lost);
    const kit::ConnectionOptions options = enabled->second.connectionOptions();
    require(options.sshPreferKnownHostKeys == true &&
                options.hostKeyPinsText == run.fixture.login.fingerprint,
            lost);
    run.profile = enabled->second;
    co_return;
}

Task<> preferKnownConnections(PreferKnownRun &run)
{
    if (run.modes.windows)
        writeHelperDefaultSettings(run.model.storageDirectory(), preferKnownDefaults(false));
    persist(run);
    Task<TerminalWindowController *> launching = firstLaunch(run);
    TerminalWindowController *first = co_await launching;
    Task<> launches = preferKnownLaunches(run, *first);
    co_await launches;
    Task<> warning = preferKnownWarning(run);
    co_await warning;
    Task<> pins = preferKnownPins(run);
    co_await pins;
}

} // namespace app::verification
