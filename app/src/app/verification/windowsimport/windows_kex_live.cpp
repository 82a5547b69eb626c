/*
 * The Windows key-exchange order scenario's entry and its live phases, after the first phase
 * (windows_kex_phase.h) imported "Kex.reg": in full mode the imported "Order"'s kexLiveLifecycle with
 * its Diffie-Hellman group 14 exchange, data re-key and Restart; in both modes the Kex page pictures,
 * "Missing" taking the helper's stored order (ECDH first, then a second stored order with group 15
 * first), the imported "Warning" continued once
 * past its weak-algorithm sheet, and the same sheet cancelled before any output.
 */
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/cancelled_warning.h"
#include "app/verification/core/continued_warning.h"
#include "app/verification/core/data_rekey_session.h"
#include "app/verification/core/helper_default_settings.h"
#include "app/verification/core/launched_to_end.h"
#include "app/verification/core/order_lifecycle.h"
#include "app/verification/core/order_page_captures.h"
#include "app/verification/core/order_phases.h"
#include "app/verification/core/preferred_order.h"
#include "app/verification/core/require.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/windowsimport/order_live_run.h"
#include "app/verification/windowsimport/windows_kex_phase.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/ssh_algorithm_orders.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

namespace app::verification {

namespace {

constexpr auto kexOrderField = &kit::ConnectionOptions::sshKexOrder;

using KexLiveRun = OrderLiveRun<KexOrderPhase>;

// What the imported order's first choice negotiates with the fixture, where the helper's built-in
// order would give ECDH.
constexpr char frontExchange[] = "standard group 14";
// The built-in order, less the hybrid exchanges this build lacks, begins with ECDH as the stored
// default does; a stored order with group 15 first tells the two apart.
constexpr char probeExchange[] = "dh-group15-sha512";
constexpr char probeDescription[] = "standard group 15";

bool loggedExchange(const TerminalWindowController &window, std::string_view description)
{
    return std::ranges::any_of(window.workspace().session().eventLog().events(),
                               [description](const kit::SessionEvent &event) {
                                   return order_kit::keyExchangeEvent(event, description);
                               });
}

Task<> kexLiveLifecycle(KexLiveRun &run)
{
    Task<> checked = orderLifecycle(run.model, run.phase.baseProfile,
                                    {"KEX",
                                     kexOrderField,
                                     kit::SSHKexOrder.identifiers(),
                                     windowsKexMarker,
                                     {LoggedTogether{frontExchange}}},
                                    run.sleep);
    co_await checked;
}

Task<> kexPagePictures(KexLiveRun &run)
{
    const OrderPage page = showOrderPage(run.model, "Connection/SSH/Kex", run.phase.baseProfile);
    Task<> captured = captureOrderPageVariants(
        run.model, page, run.directory,
        {kexOrderField, run.phase.lists.front, "kex", "KEX resized Configuration", false}, run.sleep);
    co_await captured;
}

// The session brought no order, so the helper's stored one decided: first the stored default, then
// the probe order, after which the stored default is written back.
Task<> kexInheritedBackendOrder(KexLiveRun &run)
{
    constexpr char notInherited[] = "Missing KEX did not inherit";
    const kit::ConnectionProfile *missing = run.imported("Missing");
    require(missing && !(missing->connectionOptions().*kexOrderField), notInherited);
    Task<TerminalWindowController *> ended =
        launchedToEnd(run.model, *missing, windowsKexMarker, notInherited, run.sleep);
    const TerminalWindowController *window = co_await ended;
    require(loggedExchange(*window, "ECDH"), "Omitted KEX lost backend ECDH preference");

    const std::filesystem::path storage = run.model.storageDirectory();
    writeHelperDefaultSettings(
        storage, storedOrderSettings("KEX", preferredFirst(probeExchange, kit::SSHKexOrder.identifiers())));
    Task<TerminalWindowController *> probed =
        launchedToEnd(run.model, *missing, windowsKexMarker, notInherited, run.sleep);
    const TerminalWindowController *probe = co_await probed;
    writeHelperDefaultSettings(storage, storedOrderSettings("KEX", run.phase.lists.backend));
    require(loggedExchange(*probe, probeDescription), "Omitted KEX ignored the backend's stored order");
}

Task<> kexWarnedOnceThenCancelled(KexLiveRun &run)
{
    const kit::ConnectionProfile *warning = run.imported("Warning");
    require(warning && warning->connectionOptions().*kexOrderField == run.phase.lists.warning,
            "Imported warning threshold missing");
    Task<> continued = continueWarnedOrderOnce(run.model, *warning, run.directory,
                                               {"kex-warning", windowsKexMarker, "Native KEX warning missing",
                                                "Unexpected KEX warning kind", "No KEX warning answered",
                                                "KEX warning changed preferences/trust", false},
                                               run.sleep);
    co_await continued;
    Task<TerminalWindowController *> cancelled = cancelWarnedLaunch(
        run.model, *warning, windowsKexMarker,
        {{"KEX Cancel launch failed", "KEX Cancel warning missing"}, "KEX warning Cancel continued"},
        run.sleep);
    co_await cancelled;
}

Task<std::string> runWindowsKex(AppModel &model, std::string directory)
{
    Task<KexOrderPhase> first = windowsKexFirstPhase(model, directory, sleepFor);
    KexOrderPhase phase = co_await first;
    KexLiveRun run{model, std::move(directory), std::move(phase), sleepFor};
    const bool full = !run.phase.remaining;
    Task<> phases = runOrderPhases(model, full, false,
                                   {.lifecycle = [&run] { return kexLiveLifecycle(run); },
                                    .pictures = [&run] { return kexPagePictures(run); },
                                    .remaining = {[&run] { return kexInheritedBackendOrder(run); },
                                                  [&run] { return kexWarnedOnceThenCancelled(run); }}});
    co_await phases;
    co_return orderScenarioFinishLine("KEX", full, run.directory);
}

} // namespace

Task<> windowsKexSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<std::string> scenario = runWindowsKex(model, directory);
    co_await concludeSnapshotScenario(model, std::move(scenario));
}

} // namespace app::verification
