/*
 * The Windows key-exchange order scenario's first phase (windows_kex_phase.h).
 */
#include "app/verification/windowsimport/windows_kex_phase.h"

#include "app/application/app_model.h"
#include "app/verification/core/data_rekey_session.h"
#include "app/verification/core/helper_default_settings.h"
#include "app/verification/core/preferred_order.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/snapshot_modes.h"
#include "app/verification/core/snapshot_suites.h"

#include "kit/files/posix_file.h"
#include "kit/records/ssh_algorithm_orders.h"

#include <array>

namespace app::verification {

namespace {

using order_kit::Family;
using order_kit::Section;

constexpr char kexExportName[] = "Kex.reg";
constexpr char kexPassLine[] =
    "PASS Windows KEX mixed review/Cancel/replacement/reload/archive/Undo/Redo/dormant "
    "defaults/source/invalid-only; no import-time processes";

bool kexNoticeOfOrder(const kit::WindowsImportNotice &notice)
{
    return order_kit::orderWarningNotice(Family::kex, notice);
}

constexpr std::array<bool (*)(const kit::WindowsImportNotice &), 1> kexNoticeTests{kexNoticeOfOrder};

const OrderImportReview kexOrderImportReview{
    kexExportName,
    "windows-kex-review",
    4,
    1,
    "PRIVATE_KEX_VALUE",
    kexNoticeTests,
    {"KEX review changed data/processes or lost sanitized notices", "KEX Cancel changed store",
     "KEX dormant defaults failed", "KEX Undo failed", "KEX Redo/source preservation failed",
     "KEX replacement identity/order failed", "KEX invalid-only import mutated state"},
    &kit::ConnectionOptions::sshKexOrder,
    &kit::TransportOverrides::sshKexOrder,
    "Order",
    std::nullopt};

} // namespace

KexOrderLists kexOrderLists()
{
    const AlgorithmOrder stock = kit::SSHKexOrder.identifiers();
    AlgorithmOrder warning{"WARN", "ecdh"};
    for (std::string &identifier : order_kit::excluding(stock, {"WARN", "ecdh"}))
        warning.push_back(std::move(identifier));
    return {preferredFirst("dh-group14-sha1", stock), std::move(warning), preferredFirst("ecdh", stock)};
}

std::vector<Section> kexOrderSections(const KexOrderLists &lists)
{
    const std::string front = commaJoined(lists.front);
    return {
        {.name = "Order", .order = front},
        {.name = "Warning", .order = commaJoined(lists.warning)},
        {.name = "Missing"},
        {.name = "Default%20Settings", .order = front, .raw = true},
        {.name = "Invalid", .order = "PRIVATE_KEX_VALUE,WARN"},
    };
}

Task<KexOrderPhase> windowsKexFirstPhase(AppModel &model, std::string directory, WaitSleep sleep)
{
    kit::posix::createFolders(directory);
    const bool remaining =
        snapshotModeFlag("windowsKexSnapshots", "remainingOnly", snapshotSuiteValue().value_or(""));
    order_kit::Fixture fixture = order_kit::readFixture(Family::kex);
    const kit::ConnectionProfile built = pinnedDataRekeyProfile("KEX order", fixture.pin, windowsKexMarker);
    KexOrderLists lists = kexOrderLists();

    const std::filesystem::path file = model.dataFolder() / kexExportName;
    std::string written = order_kit::exportText(Family::kex, fixture, built, kexOrderSections(lists));
    writeRegistryExport(file, written);

    std::vector<kit::ConnectionProfile> imported;
    if (remaining) {
        imported =
            kit::WindowsSessionImport::decode(written, kit::WindowsSessionEncoding::utf8).archive.profiles();
        model.persistConnections(imported);
        require(order_kit::profileNamed(imported, "Order"), "Remaining KEX setup failed");
    } else {
        // Built from the first profile: the imported "Order" has the same remote command, the one
        // thing a section reads of it.
        const Section invalidOnly{.name = "Invalid", .order = "PRIVATE_KEX_VALUE"};
        OrderReviewRun run{file,
                           std::move(written),
                           order_kit::exportText(Family::kex, fixture, built, {&invalidOnly, 1}),
                           lists.front,
                           std::nullopt,
                           lists.front};
        Task<std::vector<kit::ConnectionProfile>> reviewing = reviewOrderImport(
            model, kexOrderImportReview, std::move(run), std::move(directory), std::move(sleep));
        imported = co_await reviewing;
    }
    kit::ConnectionProfile base = *order_kit::profileNamed(imported, "Order");
    writeHelperDefaultSettings(model.storageDirectory(), storedOrderSettings("KEX", lists.backend));
    printLine(kexPassLine);
    co_return KexOrderPhase{remaining, std::move(fixture), std::move(base), std::move(lists),
                            std::move(imported)};
}

} // namespace app::verification
