/*
 * The single-DES scenario's first phases (single_des_frame.h): the Windows import keeps the
 * switch, the order and the pin; the template comes back whole from Save, Load, a fresh model and
 * an archive, and saved as the Default Settings it gives a fresh model single DES on; then the
 * first launch, made while the helper's own Default Settings say single DES off, so only the
 * profile's switch can give it single DES both ways.
 */
#include "app/application/app_model.h"
#include "app/verification/core/launch_round_trip.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/host_key_question.h"
#include "app/verification/hostkeys/single_des_frame.h"

#include <memory>

namespace app::verification {

namespace {

constexpr char importLost[] = "Imported DES switch/order/pins lost";

bool keepsSingleDES(const kit::ConnectionOptions &options, const PinFixture &fixture)
{
    return options.ssh2DES == true && options.sshCipherOrder == singleDESFirstOrder() &&
           options.hostKeyPinsText == fixture.fingerprint;
}

void persist(SingleDESRun &run)
{
    writeSingleDESDefaults(run, false);
    require(survivesPersistence(run.model, run.templateProfile), "DES Save/Load/reload/archive failed");
    // The draft is the template as Load gave it back.
    saveAsDefaultSettings(run.model, run.model.draft());
    const auto fresh = std::make_unique<AppModel>();
    require(fresh->draft().connectionOptions().ssh2DES == true, "DES Default Settings failed");
}

} // namespace

void singleDESImportCheck(SingleDESRun &run)
{
    const auto enabled = run.imported.find("Enabled");
    require(enabled != run.imported.end() && keepsSingleDES(enabled->second.connectionOptions(), run.fixture),
            importLost);
    run.templateProfile = enabled->second;
}

Task<TerminalWindowController *> singleDESFirstLaunch(SingleDESRun &run)
{
    persist(run);
    AppModel &model = run.model;
    TerminalWindowController &first = launchFixtureSession(model, run.templateProfile, desLaunchFailed);
    // At once, while the session just launched runs.
    model.changeSettings();
    require(!model.categoryAvailable("Connection/SSH/Cipher"), "Live DES/Cipher enabled");
    model.cancelConfiguration();
    Task<> completed = singleDESCompleted(run, first, singleDESLabel);
    co_await completed;
    co_return &first;
}

} // namespace app::verification
