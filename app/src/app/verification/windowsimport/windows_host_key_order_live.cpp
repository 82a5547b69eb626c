/*
 * The Windows host-key order scenario's entry and its live phases, after the first phase
 * (windows_host_key_order_phase.h) imported "HostKey.reg": in full mode the base profile's
 * lifecycle (rsa first) with Restart; the Host keys page and, in full and layout modes, its
 * pictures; in full mode the imported "Warning" continued once past its weak-algorithm sheet to
 * the RSA question; in full and remaining modes "Missing" asked about Ed25519 by the helper's
 * stored order, "Mismatch" refused for its pin, "Warning" cancelled, and the fixture's cached RSA
 * key planted as the trust file, which "CachedWarning" must meet with the weak cached-key sheet,
 * cancelled and then continued once with the file unchanged.
 */
#include "app/application/app_model.h"
#include "app/session/helper_storage_folder.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/algorithm_warning_answers.h"
#include "app/verification/core/cancelled_warning.h"
#include "app/verification/core/host_key_order_passes.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/order_lifecycle.h"
#include "app/verification/core/order_page_captures.h"
#include "app/verification/core/order_phases.h"
#include "app/verification/core/require.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/windowsimport/order_live_run.h"
#include "app/verification/windowsimport/windows_host_key_order_phase.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_window_controller.h"

#include "kit/files/private_session_file.h"
#include "kit/records/ssh_algorithm_orders.h"
#include "kit/trust/host_key_trust_store.h"

#include <filesystem>

namespace app::verification {

namespace {

constexpr auto hostKeyOrderField = &kit::ConnectionOptions::sshHostKeyOrder;
constexpr char cachedWarningLost[] = "Cached-key precedence or warning lost";

using HostKeyLiveRun = OrderLiveRun<HostKeyOrderPhase>;

std::filesystem::path trustFileOf(const AppModel &model)
{
    return model.storageDirectory() / kit::HostKeyTrustStore::trustFileName;
}

Task<> hostKeyLifecycle(HostKeyLiveRun &run)
{
    return orderLifecycle(
        run.model, run.phase.baseProfile,
        {"Host-key", hostKeyOrderField, kit::SSHHostKeyOrder.identifiers(), windowsHostKeyOrderMarker},
        run.sleep);
}

Task<> hostKeyPagePictures(HostKeyLiveRun &run)
{
    const OrderPage page = showOrderPage(run.model, "Connection/SSH/Host keys", run.phase.baseProfile);
    if (run.phase.modes.remaining)
        co_return;
    Task<> captured = captureOrderPageVariants(
        run.model, page, run.directory,
        {hostKeyOrderField, run.phase.lists.rsaFirst, "host-key", "Host-key resized Configuration"},
        run.sleep);
    co_await captured;
}

Task<> hostKeyWarnedOnce(HostKeyLiveRun &run)
{
    const kit::ConnectionProfile *warning = run.imported("Warning");
    require(warning && warning->connectionOptions().*hostKeyOrderField == run.phase.lists.warnFirst,
            "Imported warning missing");
    Task<> continued =
        continueWeakHostKeyOrder(run.model, *warning, run.directory, windowsHostKeyOrderMarker, run.sleep);
    co_await continued;
}

Task<> hostKeyInheritedAndRefused(HostKeyLiveRun &run)
{
    const kit::ConnectionProfile *missing = run.imported("Missing");
    require(missing && !(missing->connectionOptions().*hostKeyOrderField), "Omitted HostKey materialized");
    Task<> inherited = inheritStoredHostKeyOrder(run.model, *missing, windowsHostKeyOrderMarker, run.sleep);
    co_await inherited;

    const kit::ConnectionProfile *mismatch = run.imported("Mismatch");
    require(mismatch, "Imported mismatch missing");
    Task<> refused = refusedHostKeyPin(run.model, *mismatch, windowsHostKeyOrderMarker, run.sleep);
    co_await refused;

    const kit::ConnectionProfile *warning = run.imported("Warning");
    require(warning, "Imported weak Cancel launch failed");
    Task<TerminalWindowController *> cancelled = cancelWarnedLaunch(
        run.model, *warning, windowsHostKeyOrderMarker,
        {{"Imported weak Cancel launch failed", "Imported weak Cancel missing", weakAlgorithmPending},
         "Weak Cancel continued"},
        run.sleep);
    co_await cancelled;
}

// The fixture's cached key as the whole trust file, written only once it passed its tests. A
// private folder of the scenario's own, so the trust store's lock is not taken.
std::string plantCachedHostKey(const HostKeyLiveRun &run)
{
    const order_kit::Fixture &fixture = run.phase.fixture;
    require(cachedKeyPlantable(fixture.cachedKey, fixture.pin.port),
            "Invalid disposable public cache fixture");
    prepareHelperStorageFolder(run.model.storageDirectory());
    kit::PrivateSessionFile::write(fixture.cachedKey, trustFileOf(run.model));
    return fixture.cachedKey;
}

// A read error, such as a removed file, is thrown as it is.
void trustAsPlanted(const HostKeyLiveRun &run, const TerminalWindowController &window,
                    const std::string &planted)
{
    constexpr char changed[] = "Cached warning changed trust or bypassed cached verification";
    require(readSourceBack(trustFileOf(run.model), planted.size(), changed) == planted &&
                !window.workspace().session().nativeRequests().hostKeyRequest(),
            changed);
}

// Cancel, then Continue Once: each time the cached RSA key, below the warn marker, is verified
// against and warned about instead of an Ed25519 question.
Task<> cachedHostKeyWarnings(HostKeyLiveRun &run)
{
    const std::string planted = plantCachedHostKey(run);
    const kit::ConnectionProfile *cached = run.imported("CachedWarning");
    require(cached, "Imported cached warning missing");
    const WarnedLaunch judged{"Cached launch failed", cachedWarningLost, weakCachedKeySheetShown};

    Task<TerminalWindowController *> cancelling = cancelWarnedLaunch(
        run.model, *cached, windowsHostKeyOrderMarker, {judged, "Cached Cancel continued"}, run.sleep);
    const TerminalWindowController *cancelled = co_await cancelling;
    trustAsPlanted(run, *cancelled, planted);

    Task<TerminalWindowController *> launching = warnedLaunch(run.model, *cached, judged, run.sleep);
    TerminalWindowController &continued = *co_await launching;
    pressSheetButton(*continued.verificationPrompts().alert(), continueOnceButton);
    Task<> ended = sshSessionWait(continued, windowsHostKeyOrderMarker, true, run.sleep);
    co_await ended;
    trustAsPlanted(run, continued, planted);
}

Task<std::string> runWindowsHostKeyOrder(AppModel &model, std::string directory)
{
    Task<HostKeyOrderPhase> first = windowsHostKeyOrderFirstPhase(model, directory, sleepFor);
    HostKeyOrderPhase phase = co_await first;
    HostKeyLiveRun run{model, std::move(directory), std::move(phase), sleepFor};
    const WindowsHostKeyOrderModes modes = run.phase.modes;
    Task<> phases = runOrderPhases(model, modes.full, modes.layout,
                                   {.lifecycle = [&run] { return hostKeyLifecycle(run); },
                                    .pictures = [&run] { return hostKeyPagePictures(run); },
                                    .warning = [&run] { return hostKeyWarnedOnce(run); },
                                    .remaining = {[&run] { return hostKeyInheritedAndRefused(run); },
                                                  [&run] { return cachedHostKeyWarnings(run); }}});
    co_await phases;
    co_return orderScenarioFinishLine("Host-key", modes.full, run.directory);
}

} // namespace

Task<> windowsHostKeyOrderSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<std::string> scenario = runWindowsHostKeyOrder(model, directory);
    co_await concludeSnapshotScenario(model, std::move(scenario));
}

} // namespace app::verification
