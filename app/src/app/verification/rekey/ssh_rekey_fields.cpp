/*
 * The "ssh-rekey" suite's first phase (ssh_rekey_run.h): the fixture and the pinned command
 * profile, then real key presses into the Kex page's limit fields.
 */
#include "app/application/app_model.h"
#include "app/verification/core/login_fixture.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/synthetic_input.h"
#include "app/verification/core/transport_field.h"
#include "app/verification/rekey/pinned_rekey_profile.h"
#include "app/verification/rekey/ssh_rekey_run.h"

#include <QWidget>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr char missingFixture[] = "Missing private rekey fixture";
constexpr char invalidFixture[] = "Invalid rekey fixture";
// 96 KiB of output, a pause, then the marker: well past a 16K data limit.
constexpr char remoteCommand[] = "head -c 98304 /dev/zero; sleep 0.6; printf 'REKEY_%s_OK\\n' DATA";
constexpr char firstPass[] =
    "PASS native rekey field typing, clearing/inheritance, zero, invalid Return, retained "
    "Configuration/no helper";

} // namespace

kit::ConnectionProfile rekeyProfileFromFixture()
{
    static const LoginFixtureRefusals refusals{{missingFixture, missingFixture, invalidFixture},
                                               invalidFixture};
    const LoginFixture fixture = readLoginFixture("APP_CONNECTION_FIXTURE_INFO", refusals);
    return pinnedRekeyProfile("Rekey", {fixture.port, fixture.privateKeyPath, fixture.fingerprint},
                              remoteCommand, {"60", "1G"});
}

namespace {

kit::ConnectionOptions draftOptions(const AppModel &model) { return model.draft().connectionOptions(); }

// "1GB" typed and not committed; Return must be refused with the window kept and no session.
Task<> invalidReturn(SshRekeyRun &run, QWidget &window)
{
    AppModel &model = *run.model;
    Task<> typed = typeIntoField(window, QString("1G"), "Rekey data field missing", "1GB", false);
    co_await typed;
    sendKeyDown(window, keyEvent(keyCode::returnKey));
    co_await pause(100ms);
    require(model.connectionError() && window.isVisible() && model.terminalWindows().empty(),
            "Invalid rekey Return launched or hid Configuration");
    Task<> pair = captureAppearancePair(&window, run.directory, "rekey-invalid",
                                        PairCapture{.requireFocus = true, .keyAndSettle = std::nullopt});
    co_await pair;
}

// Both fields cleared to inheritance, then "0" in the first blank one, the minutes field.
Task<> clearAndZero(const AppModel &model, QWidget &window)
{
    Task<> data = typeIntoField(window, QString("1GB"), "Edited rekey field missing", "", true);
    co_await data;
    require(!draftOptions(model).sshRekeyData, "Cleared rekey data did not inherit");
    Task<> minutes = typeIntoField(window, QString("60"), "Rekey minute field missing", "", true);
    co_await minutes;
    require(!draftOptions(model).sshRekeyMinutes, "Cleared rekey minutes did not inherit");
    Task<> zero = typeIntoField(window, QString(), "Blank rekey field missing", "0", true);
    co_await zero;
    require(draftOptions(model).sshRekeyMinutes == "0", "Typed zero did not disable time trigger");
}

} // namespace

Task<> limitFieldsPhase(SshRekeyRun &run)
{
    makeSnapshotFolder(run.directory);

    AppModel &model = *run.model;
    model.showConfiguration(false);
    model.setCategory("Connection/SSH/Kex");
    model.setDraft(run.profile);
    co_await pause(300ms);
    run.configuration = model.configurationWindow();
    require(run.configuration != nullptr, "Rekey data field missing");
    QWidget &window = *run.configuration;

    Task<> refused = invalidReturn(run, window);
    co_await refused;
    Task<> cleared = clearAndZero(model, window);
    co_await cleared;
    printLine(firstPass);
}

} // namespace app::verification
