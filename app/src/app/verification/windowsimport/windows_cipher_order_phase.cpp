/*
 * The Windows cipher-order scenario's first phase (windows_cipher_order_phase.h).
 */
#include "app/verification/windowsimport/windows_cipher_order_phase.h"

#include "app/application/app_model.h"
#include "app/verification/core/data_rekey_session.h"
#include "app/verification/core/preferred_order.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/core/snapshot_modes.h"
#include "app/verification/core/snapshot_suites.h"

#include "kit/files/posix_file.h"
#include "kit/records/ssh_algorithm_orders.h"

#include <array>

namespace app::verification {

namespace {

using order_kit::Family;
using order_kit::Section;

constexpr char exportName[] = "Cipher.reg";
constexpr char partialOrder[] = "chacha20,WARN";
// "SHA256:" and 43 letters A: well formed, and no fixture key hashes to it.
const std::string mismatchedPin = "SHA256:" + std::string(43, 'A');
constexpr std::size_t invalidSection = 8; // BadCipher, alone in the invalid-only export

bool modeFlag(std::string_view flag)
{
    return snapshotModeFlag("windowsCipherOrderSnapshots", flag, snapshotSuiteValue().value_or(""));
}

bool cipherNoticeOfOrder(const kit::WindowsImportNotice &notice)
{
    return order_kit::orderWarningNotice(Family::cipher, notice);
}

constexpr std::array<bool (*)(const kit::WindowsImportNotice &), 2> cipherNoticeTests{
    cipherNoticeOfOrder, order_kit::ssh2DESNotice};

} // namespace

WindowsCipherOrderModes windowsCipherOrderModes()
{
    return {modeFlag("remaining"), modeFlag("full"), modeFlag("layout"), modeFlag("layoutRemaining")};
}

CipherOrderLists cipherOrderLists()
{
    const AlgorithmOrder stock = kit::SSHCipherOrder.identifiers();
    const AlgorithmOrder order{"chacha20", "aesgcm", "WARN", "aes", "3des", "des", "blowfish", "arcfour"};
    return {order,
            preferredFirst("WARN", order),
            preferredFirst("aesgcm", stock),
            preferredFirst("des", stock),
            {"aes", "chacha20", "aesgcm", "WARN", "3des", "des", "blowfish", "arcfour"}};
}

const OrderImportReview cipherOrderImportReview{
    exportName,
    "windows-cipher-review",
    8,
    2,
    "PRIVATE_",
    cipherNoticeTests,
    {"Cipher review changed state or lost sanitized notices", "Cipher Cancel changed store",
     "Cipher completion/defaults/archive failed", "Cipher Undo failed",
     "Cipher Redo/source preservation failed", "Cipher replacement identity failed",
     "Cipher invalid-only import changed state"},
    &kit::ConnectionOptions::sshCipherOrder,
    &kit::TransportOverrides::sshCipherOrder,
    "Order",
    "PASS Cipher mixed review/Cancel/replacement/completion/defaults/archive/reload/Undo/Redo/source/"
    "invalid-only; no import-time processes"};

std::vector<Section> cipherOrderSections(const CipherOrderLists &lists)
{
    return {
        {.name = "Order", .order = partialOrder},
        {.name = "Warning", .order = commaJoined(lists.warning)},
        {.name = "Missing"},
        {.name = "GCM", .order = commaJoined(lists.gcm)},
        {.name = "DES policy", .order = commaJoined(lists.des), .disabledDES = true},
        {.name = "Mismatch", .order = partialOrder, .pin = mismatchedPin},
        {.name = "Default%20Settings", .order = "aes,WARN", .raw = true},
        {.name = "Partial", .order = partialOrder, .raw = true},
        {.name = "BadCipher", .order = "PRIVATE_CIPHER_VALUE"},
        {.name = "BadPin",
         .order = commaJoined(kit::SSHCipherOrder.identifiers()),
         .pin = "PRIVATE_PIN_VALUE"},
    };
}

Task<CipherOrderPhase> windowsCipherOrderFirstPhase(AppModel &model, std::string directory, WaitSleep sleep)
{
    kit::posix::createFolders(directory);
    const WindowsCipherOrderModes modes = windowsCipherOrderModes();
    order_kit::Fixture fixture = order_kit::readFixture(Family::cipher);
    kit::ConnectionProfile base =
        pinnedDataRekeyProfile("Cipher order", fixture.pin, windowsCipherOrderMarker);
    CipherOrderLists lists = cipherOrderLists();

    const std::vector<Section> sections = cipherOrderSections(lists);
    const std::filesystem::path file = model.dataFolder() / exportName;
    std::string written = order_kit::exportText(Family::cipher, fixture, base, sections);
    writeRegistryExport(file, written);

    std::vector<kit::ConnectionProfile> imported;
    if (modes.remaining || modes.layout) {
        imported =
            kit::WindowsSessionImport::decode(written, kit::WindowsSessionEncoding::utf8).archive.profiles();
        model.persistConnections(imported);
    } else {
        OrderReviewRun run{
            file,
            std::move(written),
            order_kit::exportText(Family::cipher, fixture, base, {&sections[invalidSection], 1}),
            lists.defaults,
            NamedOrder{"Partial", lists.order},
            std::nullopt};
        Task<std::vector<kit::ConnectionProfile>> reviewing = reviewOrderImport(
            model, cipherOrderImportReview, std::move(run), std::move(directory), std::move(sleep));
        imported = co_await reviewing;
    }
    co_return CipherOrderPhase{modes, std::move(fixture), std::move(base), std::move(lists),
                               std::move(imported)};
}

} // namespace app::verification
