/*
 * The Windows cipher-order scenario's entry and its live phase, after the first phase
 * (windows_cipher_order_phase.h) imported "Cipher.reg": the migrated "Order" and its pin; in full
 * mode its cipherLifecycle with the live Cipher page withheld, ChaCha20 both ways and Restart; the
 * Cipher page pictures; then the imported "Warning" continued once and cancelled, "Missing"
 * taking the helper's stored order, "GCM" and "DES policy" negotiating their ciphers and
 * "Mismatch" refused for its pin.
 */
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/cipher_order_passes.h"
#include "app/verification/core/continued_warning.h"
#include "app/verification/core/launched_to_end.h"
#include "app/verification/core/order_lifecycle.h"
#include "app/verification/core/order_page_captures.h"
#include "app/verification/core/order_phases.h"
#include "app/verification/core/refused_pin.h"
#include "app/verification/core/require.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/windowsimport/order_live_run.h"
#include "app/verification/windowsimport/windows_cipher_order_phase.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/ssh_algorithm_orders.h"

#include <array>
#include <utility>

namespace app::verification {

namespace {

using order_kit::profileNamed;

constexpr auto cipherOrderField = &kit::ConnectionOptions::sshCipherOrder;

using CipherLiveRun = OrderLiveRun<CipherOrderPhase>;

// "Order" as imported: the completed order and the fixture's pin. The copy launched and shown
// carries that order again, so it stands for the record whatever the import made of it.
kit::ConnectionProfile cipherLaunchCopy(const CipherLiveRun &run)
{
    const kit::ConnectionProfile *order = run.imported("Order");
    require(order && order->connectionOptions().*cipherOrderField == run.phase.lists.order &&
                order->connectionOptions().hostKeyPinsText == run.phase.fixture.pin.fingerprint,
            "Migrated cipher/pins missing");
    return withOrder(*order, cipherOrderField, run.phase.lists.order);
}

Task<> cipherLifecycle(CipherLiveRun &run, kit::ConnectionProfile copy)
{
    const auto chacha20 = negotiatedBothWays("ChaCha20");
    OrderLifecycle checks{"Cipher", cipherOrderField, kit::SSHCipherOrder.identifiers(),
                          windowsCipherOrderMarker,
                          std::vector<LoggedTogether>(chacha20.begin(), chacha20.end())};
    checks.launched = liveCipherPageWithheld;
    Task<> checked = orderLifecycle(run.model, std::move(copy), std::move(checks), run.sleep);
    co_await checked;
}

Task<> cipherPagePictures(CipherLiveRun &run, kit::ConnectionProfile copy)
{
    const OrderPage page = showOrderPage(run.model, cipherCategory, copy);
    if (run.phase.modes.remaining)
        co_return;
    OrderPageVariants variants{cipherOrderField, run.phase.lists.order, "cipher",
                               "Cipher resized Configuration", false};
    if (run.phase.modes.layoutRemaining)
        variants.taken = takenWhenLayoutRemaining;
    Task<> captured =
        captureOrderPageVariants(run.model, page, run.directory, std::move(variants), run.sleep);
    co_await captured;
}

Task<> cipherWarnedOnceThenInherited(CipherLiveRun &run)
{
    const kit::ConnectionProfile *warning = run.imported("Warning");
    require(warning && warning->connectionOptions().*cipherOrderField == run.phase.lists.warning,
            "Imported warning missing");
    Task<> continued =
        continueWarnedOrderOnce(run.model, *warning, run.directory,
                                {"cipher-warning", windowsCipherOrderMarker, "Native Cipher warning missing",
                                 "Unexpected cipher warning kind", "No cipher warning answered",
                                 "Cipher warning changed preferences/trust", false},
                                run.sleep);
    co_await continued;

    const kit::ConnectionProfile *missing = run.imported("Missing");
    require(missing && !(missing->connectionOptions().*cipherOrderField), "Omitted Cipher materialized");
    Task<> inherited =
        inheritStoredCipherOrder(run.model, *missing, windowsCipherOrderMarker, "AES-256 SDCTR", run.sleep);
    co_await inherited;

    Task<> cancelled = cancelWarnedCipherOrder(run.model, *warning, windowsCipherOrderMarker, run.sleep);
    co_await cancelled;
}

// "GCM" negotiates GCM; "DES policy" puts des first with single DES disabled, so AES comes next.
Task<> importedCipherChoices(CipherLiveRun &run)
{
    constexpr char launchFailed[] = "Imported GCM/DES-policy launch failed";
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 2> expected{
        {{"GCM", "GCM"}, {"DES policy", "AES-256 SDCTR"}}};
    for (const auto &[name, cipher] : expected) {
        const kit::ConnectionProfile *profile = run.imported(name);
        require(profile, launchFailed);
        Task<TerminalWindowController *> ended =
            launchedToEnd(run.model, *profile, windowsCipherOrderMarker, launchFailed, run.sleep);
        const TerminalWindowController *window = co_await ended;
        const kit::SessionEventLog &log = window->workspace().session().eventLog();
        require(loggedEach(log, negotiatedBothWays(cipher)) && loggedDataRekey(log),
                "Imported GCM/DES policy or post-rekey output differs");
    }
}

Task<> cipherMismatchRefused(CipherLiveRun &run)
{
    constexpr char bypassed[] = "Imported Cipher bypassed pins or changed trust";
    const kit::ConnectionProfile *mismatch = run.imported("Mismatch");
    require(mismatch, "Imported pin mismatch launch failed");
    Task<> refused =
        refusedPinMismatch(run.model, *mismatch, windowsCipherOrderMarker,
                           {"Imported pin mismatch launch failed", bypassed, bypassed}, run.sleep);
    co_await refused;
}

Task<std::string> runWindowsCipherOrder(AppModel &model, std::string directory)
{
    Task<CipherOrderPhase> first = windowsCipherOrderFirstPhase(model, directory, sleepFor);
    CipherOrderPhase phase = co_await first;
    CipherLiveRun run{model, std::move(directory), std::move(phase), sleepFor};
    const WindowsCipherOrderModes modes = run.phase.modes;
    const kit::ConnectionProfile copy = cipherLaunchCopy(run);
    Task<> phases = runOrderPhases(model, modes.full, modes.layout,
                                   {.lifecycle = [&] { return cipherLifecycle(run, copy); },
                                    .pictures = [&] { return cipherPagePictures(run, copy); },
                                    .remaining = {[&run] { return cipherWarnedOnceThenInherited(run); },
                                                  [&run] { return importedCipherChoices(run); },
                                                  [&run] { return cipherMismatchRefused(run); }}});
    co_await phases;
    co_return orderScenarioFinishLine("Cipher", modes.full, run.directory);
}

} // namespace

Task<> windowsCipherOrderSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<std::string> scenario = runWindowsCipherOrder(model, directory);
    co_await concludeSnapshotScenario(model, std::move(scenario));
}

} // namespace app::verification
