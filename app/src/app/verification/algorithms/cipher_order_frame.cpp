/*
 * The cipher-order scenario's frame and its entry (cipher_order_frame.h).
 */
#include "app/verification/algorithms/cipher_order_frame.h"

#include "app/application/app_model.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/order_page_captures.h"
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

constexpr char target[] = "cipherOrderSnapshots";

Task<std::string> runCipherOrder(AppModel &model, std::string directory)
{
    kit::posix::createFolders(directory);
    const CipherOrderModes modes = cipherOrderModes();
    const PinFixture fixture = readCipherOrderFixture();
    CipherOrderRun run{model, std::move(directory), modes, cipherOrderProfile(fixture)};
    run.sleep = sleepFor;
    Task<> phases = runOrderPhases(model, modes.full, modes.layout,
                                   {.lifecycle = [&run] { return cipherOrderLifecycle(run); },
                                    .pictures = [&run] { return cipherOrderVisuals(run); },
                                    .warning = [&run] { return cipherOrderWarnings(run); }});
    co_await phases;
    co_return cipherOrderFinishLine(run.modes, run.directory);
}

} // namespace

CipherOrderModes cipherOrderModes()
{
    const std::string value = snapshotSuiteValue().value_or("");
    return {snapshotModeFlag(target, "full", value), snapshotModeFlag(target, "layout", value),
            snapshotModeFlag(target, "layoutRemaining", value)};
}

PinFixture readCipherOrderFixture()
{
    return readHostKeyFixture({missingCipherFixture, cipherFixtureKeyNotPrivate});
}

std::vector<std::string> explicitCipherOrder()
{
    return preferredFirst("chacha20", kit::SSHCipherOrder.identifiers());
}

std::vector<std::string> warnedCipherOrder()
{
    return preferredFirst(kit::sshWarningMarker, explicitCipherOrder());
}

kit::ConnectionProfile cipherOrderProfile(const PinFixture &fixture)
{
    return withCipherOrder(pinnedDataRekeyProfile("Cipher order", fixture, cipherOrderMarker),
                           explicitCipherOrder());
}

kit::ConnectionProfile withCipherOrder(kit::ConnectionProfile profile,
                                       std::optional<std::vector<std::string>> order)
{
    return withOrder(std::move(profile), &kit::ConnectionOptions::sshCipherOrder, std::move(order));
}

std::string cipherOrderFinishLine(const CipherOrderModes &modes, std::string_view directory)
{
    return orderScenarioFinishLine("Cipher", modes.full, directory);
}

Task<> cipherOrderSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<std::string> scenario = runCipherOrder(model, directory);
    co_await concludeSnapshotScenario(model, std::move(scenario));
}

} // namespace app::verification
