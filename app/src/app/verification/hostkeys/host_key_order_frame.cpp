/*
 * The host-key order scenario's frame and its entry (host_key_order_frame.h).
 */
#include "app/verification/hostkeys/host_key_order_frame.h"

#include "app/application/app_model.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/data_rekey_session.h"
#include "app/verification/core/order_phases.h"
#include "app/verification/core/preferred_order.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/snapshot_modes.h"
#include "app/verification/core/snapshot_suites.h"
#include "app/verification/core/suite_entries.h"

#include "kit/files/posix_file.h"
#include "kit/records/ssh_algorithm_orders.h"

namespace app::verification {

namespace {

constexpr char target[] = "hostKeyOrderSnapshots";

// The page shown in every mode, its pictures taken in all but the remaining one.
Task<> hostKeyOrderPage(HostKeyOrderRun &run)
{
    run.configuration = showOrderPage(run.model, "Connection/SSH/Host keys", run.profile);
    if (run.modes.remaining)
        co_return;
    Task<> visuals = hostKeyOrderVisuals(run);
    co_await visuals;
}

Task<std::string> runHostKeyOrder(AppModel &model, std::string directory)
{
    kit::posix::createFolders(directory);
    const HostKeyOrderModes modes = hostKeyOrderModes();
    PinFixture fixture = readHostKeyOrderFixture();
    kit::ConnectionProfile profile = hostKeyOrderProfile(fixture);
    HostKeyOrderRun run{model, std::move(directory), modes, std::move(fixture), std::move(profile)};
    run.sleep = sleepFor;
    Task<> phases = runOrderPhases(model, modes.full, modes.layout,
                                   {.lifecycle = [&run] { return hostKeyOrderLifecycle(run); },
                                    .pictures = [&run] { return hostKeyOrderPage(run); },
                                    .warning = [&run] { return hostKeyOrderWarning(run); },
                                    .remaining = {[&run] { return hostKeyOrderInherited(run); },
                                                  [&run] { return hostKeyOrderPinMismatch(run); }}});
    co_await phases;
    co_return hostKeyOrderFinishLine(run.modes, run.directory);
}

} // namespace

HostKeyOrderModes hostKeyOrderModes()
{
    const std::string value = snapshotSuiteValue().value_or("");
    return {snapshotModeFlag(target, "full", value), snapshotModeFlag(target, "layout", value),
            snapshotModeFlag(target, "remaining", value)};
}

PinFixture readHostKeyOrderFixture()
{
    return readHostKeyFixture({missingHostKeyOrderFixture, hostKeyOrderKeyNotPrivate});
}

std::vector<std::string> explicitHostKeyOrder()
{
    return preferredFirst("rsa", kit::SSHHostKeyOrder.identifiers());
}

kit::ConnectionProfile hostKeyOrderProfile(const PinFixture &fixture)
{
    return withOrder(pinnedDataRekeyProfile("Host-key order", fixture, hostKeyOrderMarker),
                     &kit::ConnectionOptions::sshHostKeyOrder, explicitHostKeyOrder());
}

std::string hostKeyOrderFinishLine(const HostKeyOrderModes &modes, std::string_view directory)
{
    return orderScenarioFinishLine("Host-key", modes.full, directory);
}

Task<> hostKeyOrderSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<std::string> scenario = runHostKeyOrder(model, directory);
    co_await concludeSnapshotScenario(model, std::move(scenario));
}

} // namespace app::verification
