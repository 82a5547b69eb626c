/*
 * The Windows host-key order scenario's first phase (windows_host_key_order_phase.h).
 */
#include "app/verification/windowsimport/windows_host_key_order_phase.h"

#include "app/application/app_model.h"
#include "app/verification/core/data_rekey_session.h"
#include "app/verification/core/order_page_captures.h"
#include "app/verification/core/preferred_order.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/core/require.h"
#include "app/verification/core/snapshot_modes.h"
#include "app/verification/core/snapshot_suites.h"

#include "kit/files/posix_file.h"
#include "kit/records/ssh_algorithm_orders.h"

#include <array>

namespace app::verification {

namespace {

using order_kit::Family;
using order_kit::Section;

constexpr char hostKeyExportName[] = "HostKey.reg";
constexpr char hostKeyPartialOrder[] = "rsa,WARN";
constexpr std::size_t hostKeyInvalidSection = 7; // BadOrder, alone in the invalid-only export
constexpr std::size_t plantableKeyLimit = 4096;

bool hostKeyModeFlag(std::string_view flag)
{
    return snapshotModeFlag("windowsHostKeyOrderSnapshots", flag, snapshotSuiteValue().value_or(""));
}

bool hostKeyNoticeOfOrder(const kit::WindowsImportNotice &notice)
{
    return order_kit::orderWarningNotice(Family::hostKey, notice);
}

constexpr std::array<bool (*)(const kit::WindowsImportNotice &), 1> hostKeyNoticeTests{hostKeyNoticeOfOrder};

// The pieces between line breaks, the three of more than one byte included.
std::vector<std::string> linePieces(std::string_view text)
{
    static constexpr std::array<std::string_view, 3> wideBreaks{"\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"};
    std::vector<std::string> pieces(1);
    for (std::size_t at = 0; at < text.size();) {
        const auto wide = std::ranges::find_if(
            wideBreaks, [&](std::string_view mark) { return text.substr(at).starts_with(mark); });
        if (wide != wideBreaks.end() ||
            std::string_view("\n\v\f\r").find(text[at]) != std::string_view::npos) {
            pieces.emplace_back();
            at += wide != wideBreaks.end() ? wide->size() : 1;
        } else {
            pieces.back() += text[at++];
        }
    }
    return pieces;
}

// "Order" as imported: the rsa-first order and the fixture's pin.
void checkMigratedHostKeyOrder(const std::vector<kit::ConnectionProfile> &imported,
                               const HostKeyOrderLists &lists, const order_kit::Fixture &fixture)
{
    const kit::ConnectionProfile *order = order_kit::profileNamed(imported, "Order");
    require(order && order->connectionOptions().sshHostKeyOrder == lists.rsaFirst &&
                order->connectionOptions().hostKeyPinsText == fixture.pin.fingerprint,
            "Migrated order/pins missing");
}

} // namespace

WindowsHostKeyOrderModes windowsHostKeyOrderModes()
{
    return {hostKeyModeFlag("full"), hostKeyModeFlag("remaining"), hostKeyModeFlag("layout")};
}

HostKeyOrderLists hostKeyOrderLists()
{
    const AlgorithmOrder rsaFirst = preferredFirst("rsa", kit::SSHHostKeyOrder.identifiers());
    return {rsaFirst,
            preferredFirst("WARN", rsaFirst),
            {"ed25519", "WARN", "rsa", "ed448", "ecdsa", "dsa"},
            {"ed448", "ed25519", "rsa", "WARN", "ecdsa", "dsa"}};
}

const OrderImportReview hostKeyOrderImportReview{
    hostKeyExportName,
    "windows-host-key-review",
    7,
    2,
    "PRIVATE_",
    hostKeyNoticeTests,
    {"HostKey review changed state or lost sanitized notices", "HostKey Cancel changed store",
     "HostKey completion/dormant defaults/archive failed", "HostKey Undo failed",
     "HostKey Redo/source preservation failed", "HostKey replacement identity failed",
     "HostKey invalid-only import changed state"},
    &kit::ConnectionOptions::sshHostKeyOrder,
    &kit::TransportOverrides::sshHostKeyOrder,
    "Order",
    "PASS reviewed HostKey mixed/Cancel/replacement/completion/defaults/archive/reload/Undo/Redo/source/"
    "invalid-only; no import-time processes"};

std::vector<Section> hostKeyOrderSections(const HostKeyOrderLists &lists, const order_kit::Fixture &fixture)
{
    const std::string rsaFirst = commaJoined(lists.rsaFirst);
    const std::string &pin = fixture.pin.fingerprint;
    return {
        {.name = "Order", .order = rsaFirst, .pin = pin},
        {.name = "Warning", .order = commaJoined(lists.warnFirst)},
        {.name = "Missing"},
        {.name = "Mismatch", .order = rsaFirst, .pin = "SHA256:" + std::string(43, 'A')},
        {.name = "CachedWarning", .order = commaJoined(lists.cachedWarning)},
        {.name = "Default%20Settings", .order = hostKeyPartialOrder, .raw = true, .pin = pin},
        {.name = "Partial", .order = hostKeyPartialOrder, .raw = true, .pin = pin},
        {.name = "BadOrder", .order = "PRIVATE_HOST_ORDER_VALUE", .pin = pin},
        {.name = "BadPin", .order = rsaFirst, .pin = "PRIVATE_PIN_VALUE"},
    };
}

bool cachedKeyPlantable(std::string_view cachedKey, std::int64_t port)
{
    const std::string beginning = "rsa2@" + std::to_string(port) + ":127.0.0.1 ";
    return cachedKey.starts_with(beginning) && cachedKey.size() <= plantableKeyLimit &&
           cachedKey.find('\r') == std::string_view::npos &&
           order_kit::nonEmpty(linePieces(cachedKey)).size() == 1;
}

Task<HostKeyOrderPhase> windowsHostKeyOrderFirstPhase(AppModel &model, std::string directory, WaitSleep sleep)
{
    kit::posix::createFolders(directory);
    const WindowsHostKeyOrderModes modes = windowsHostKeyOrderModes();
    order_kit::Fixture fixture = order_kit::readFixture(Family::hostKey);
    kit::ConnectionProfile base = dataRekeyProfile("Host-key order", fixture.pin.port,
                                                   fixture.pin.privateKeyPath, windowsHostKeyOrderMarker);
    HostKeyOrderLists lists = hostKeyOrderLists();

    const std::vector<Section> sections = hostKeyOrderSections(lists, fixture);
    const std::filesystem::path file = model.dataFolder() / hostKeyExportName;
    std::string written = order_kit::exportText(Family::hostKey, fixture, base, sections);
    writeRegistryExport(file, written);

    std::vector<kit::ConnectionProfile> imported;
    if (modes.full) {
        OrderReviewRun run{
            file,
            std::move(written),
            order_kit::exportText(Family::hostKey, fixture, base, {&sections[hostKeyInvalidSection], 1}),
            lists.completed,
            NamedOrder{"Partial", lists.completed},
            std::nullopt};
        Task<std::vector<kit::ConnectionProfile>> reviewing = reviewOrderImport(
            model, hostKeyOrderImportReview, std::move(run), std::move(directory), std::move(sleep));
        imported = co_await reviewing;
    } else {
        imported =
            kit::WindowsSessionImport::decode(written, kit::WindowsSessionEncoding::utf8).archive.profiles();
        model.persistConnections(imported);
    }
    checkMigratedHostKeyOrder(imported, lists, fixture);
    base = withOrder(std::move(base), &kit::ConnectionOptions::sshHostKeyOrder, lists.rsaFirst);
    co_return HostKeyOrderPhase{modes, std::move(fixture), std::move(base), std::move(lists),
                                std::move(imported)};
}

} // namespace app::verification
