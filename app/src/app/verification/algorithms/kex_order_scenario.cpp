/*
 * The key-exchange order scenario (kex_order_scenario.h) and its entry: the shared lifecycle,
 * the Kex page's pictures and the continued warning, each with this scenario's sentences.
 */
#include "app/verification/algorithms/kex_order_scenario.h"

#include "app/application/app_model.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/continued_warning.h"
#include "app/verification/core/order_lifecycle.h"
#include "app/verification/core/order_page_captures.h"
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

constexpr char target[] = "kexOrderSnapshots";
constexpr OrderField kexField = &kit::ConnectionOptions::sshKexOrder;

Task<> kexLifecycle(AppModel &model, const kit::ConnectionProfile &profile, const WaitSleep &sleep)
{
    Task<> checked = orderLifecycle(
        model, profile, {"KEX", kexField, kit::SSHKexOrder.identifiers(), kexOrderMarker, {diffieHellman}},
        sleep);
    co_await checked;
}

Task<> kexPages(AppModel &model, const kit::ConnectionProfile &profile, const std::string &directory,
                const WaitSleep &sleep)
{
    const OrderPage page = showOrderPage(model, "Connection/SSH/Kex", profile);
    Task<> captured = captureOrderPageVariants(
        model, page, directory, {kexField, capturedKexOrder(), "kex", "KEX resized Configuration"}, sleep);
    co_await captured;
}

Task<> kexWarning(AppModel &model, const kit::ConnectionProfile &profile, const std::string &directory,
                  const WaitSleep &sleep)
{
    Task<> continued = continueWarnedOrderOnce(model, withKexOrder(profile, warningKexOrder()), directory,
                                               {"kex-warning", kexOrderMarker, "Native KEX warning missing",
                                                "Unexpected KEX warning kind", "No KEX warning answered",
                                                "KEX warning changed preferences/trust"},
                                               sleep);
    co_await continued;
}

Task<std::string> runKexOrder(AppModel &model, std::string directory)
{
    kit::posix::createFolders(directory);
    const KexOrderModes modes = kexOrderModes();
    const kit::ConnectionProfile profile = kexOrderProfile(readKexOrderFixture());
    const WaitSleep sleep = sleepFor;
    Task<> phases =
        runOrderPhases(model, modes.full, modes.layout,
                       {.lifecycle = [&] { return kexLifecycle(model, profile, sleep); },
                        .pictures = [&] { return kexPages(model, profile, directory, sleep); },
                        .remaining = {[&] { return kexWarning(model, profile, directory, sleep); }}});
    co_await phases;
    co_return kexOrderFinishLine(modes, directory);
}

} // namespace

KexOrderModes kexOrderModes()
{
    const std::string value = snapshotSuiteValue().value_or("");
    return {snapshotModeFlag(target, "full", value), snapshotModeFlag(target, "layout", value)};
}

PinFixture readKexOrderFixture() { return readHostKeyFixture({missingKexFixture, kexFixtureKeyNotPrivate}); }

std::vector<std::string> capturedKexOrder()
{
    return preferredFirst("dh-group14-sha1", kit::SSHKexOrder.identifiers());
}

std::vector<std::string> warningKexOrder()
{
    return preferredFirst(kit::sshWarningMarker, preferredFirst("ecdh", kit::SSHKexOrder.identifiers()));
}

kit::ConnectionProfile kexOrderProfile(const PinFixture &fixture)
{
    return withKexOrder(pinnedDataRekeyProfile("KEX order", fixture, kexOrderMarker), capturedKexOrder());
}

kit::ConnectionProfile withKexOrder(kit::ConnectionProfile profile,
                                    std::optional<std::vector<std::string>> order)
{
    return withOrder(std::move(profile), kexField, std::move(order));
}

std::string kexOrderFinishLine(const KexOrderModes &modes, std::string_view directory)
{
    return orderScenarioFinishLine("KEX", modes.full, directory);
}

Task<> kexOrderSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<std::string> scenario = runKexOrder(model, directory);
    co_await concludeSnapshotScenario(model, std::move(scenario));
}

} // namespace app::verification
