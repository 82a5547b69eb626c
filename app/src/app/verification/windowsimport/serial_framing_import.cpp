/*
 * The Windows import of serial framing ("windows-serial"): an SSH session carrying serial speed
 * and framing, Default Settings with an odd parity, a session with one and a half stop bits and
 * an unmapped COM session, reviewed beside "Existing" (two skipped, no device value shown),
 * captured light and dark, cancelled and imported with Keep Existing; the framing stays dormant
 * through a reload and the sessions file, the Default Settings keep the source's defaults, and
 * only an explicit switch to Serial on a device path hands it to the connection helper. The
 * Serial page is captured, the import undone and redone, and an export whose only serial value
 * is invalid refused. Nothing opens a terminal, the agent or a device.
 */
#include "app/application/app_model.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/windowsimport/keep_existing_import.h"

#include "kit/files/posix_file.h"

namespace app::verification {

namespace {

constexpr char deviceMarker[] = "PRIVATE_DEVICE_VALUE";
constexpr char invalidHost[] = "invalid-framing.example.com";
constexpr char activatedDevice[] = "/dev/cu.disposable";
constexpr char invalidOnly[] = "Invalid serial import modified store or opened hardware";

const KeepExistingSentences sentences{.undoUnavailable = "Missing serial import Undo",
                                      .imported = "Serial import/reload/archive lost framing",
                                      .undo = "Serial import Undo failed",
                                      .redo = "Serial import Redo failed"};

std::string dormantSerialExport()
{
    const std::vector<RegistrySection> sections{
        {sessionSectionPath("Dormant%20serial"),
         {{"HostName", std::string("dormant-serial.example.com")},
          {"Protocol", std::string("ssh")},
          {"SerialLine", std::string(deviceMarker)},
          {"SerialSpeed", 115200u},
          {"SerialDataBits", 7u},
          {"SerialStopHalfbits", 4u},
          {"SerialParity", 2u},
          {"SerialFlowControl", 2u}}},
        {sessionSectionPath("Default%20Settings"),
         {{"HostName", std::string()}, {"Protocol", std::string("ssh")}, {"SerialParity", 1u}}},
        {sessionSectionPath("Invalid%20framing"),
         {{"HostName", std::string(invalidHost)}, {"SerialStopHalfbits", 3u}}},
        {sessionSectionPath("Unmapped%20serial"),
         {{"Protocol", std::string("serial")}, {"SerialLine", std::string("COM42")}}},
    };
    return registryExport(sections, {.finalLineFeed = false});
}

std::string invalidOnlyExport()
{
    const RegistrySection session{
        sessionSectionPath("Only%20invalid"),
        {{"HostName", std::string(invalidHost)}, {"SerialSpeed", std::string("PRIVATE_SERIAL_VALUE")}}};
    return registryExport({session}, {.finalLineFeed = false});
}

bool reviewHolds(const AppModel &model, const SessionImportPreview &preview, const Profiles &before)
{
    return preview.archive.profiles().size() == 2 && preview.skippedCount == 2 &&
           someNoticeHas(preview, "inactive until Serial") &&
           someNoticeHas(preview, "Not imported: SerialLine") &&
           !reportLeaks(reviewReport(preview.notices), deviceMarker) && model.connections() == before &&
           startedNothing(model);
}

// An SSH profile at `baud` whose stored serial options have this parity and flow control.
bool hasDormantFraming(const kit::ConnectionProfile &profile, std::int64_t baud, kit::SerialParity parity,
                       kit::SerialFlowControl flowControl)
{
    return profile.kind == kit::ConnectionKind::ssh && profile.baud == baud && profile.serial &&
           profile.serial->parity == parity && profile.serial->flowControl == flowControl;
}

bool importHolds(const Profiles &imported)
{
    const kit::ConnectionProfile *dormant = firstNamed(imported, "Dormant serial");
    return imported.size() == 3 && reloadStoredSessions().connections == imported && dormant &&
           hasDormantFraming(*dormant, 115200, kit::SerialParity::even, kit::SerialFlowControl::rtsCts) &&
           dormant->serial->dataBits == 7 && dormant->serial->stopBits == 2 &&
           archiveRoundTrip(imported) == imported;
}

// The dormant session made the draft, switched to Serial on a device path.
void activateDormantSession(AppModel &model, const Profiles &imported)
{
    model.setDraft(*firstNamed(imported, "Dormant serial"));
    model.updateDraft([](kit::ConnectionProfile &draft) {
        draft.selectProtocol(kit::ConnectionKind::serial);
        draft.host = activatedDevice;
    });
    const std::vector<std::string> expected{"-serial", activatedDevice, "-sercfg", "115200,7,e,2,R"};
    require(model.draft().trelkArguments() == expected, "Dormant serial activation changed framing");
}

Task<> importSerialFraming(AppModel &model, std::string directory)
{
    const std::filesystem::path file = model.dataFolder() / "Dormant serial.reg";
    writeRegistryExport(file, dormantSerialExport());
    const Profiles before{seedSavedSession(model, "Existing", "existing.example.com")};
    Task<kit::SessionArchive> reviewing = checkedReview(
        model, file, [&](const SessionImportPreview &preview) { return reviewHolds(model, preview, before); },
        "Serial migration review changed data or lost notices");
    const kit::SessionArchive reviewed = co_await reviewing;
    kit::posix::createFolders(directory);
    Task<> reviewCaptures = captureReviewPair(reviewSheet(model), directory, "serial-review");
    co_await reviewCaptures;
    model.setImportPreview(std::nullopt);
    require(reloadStoredSessions().connections == before, "Serial review Cancel changed storage");

    const KeptImport kept = importOnEmptiedUndo(model, reviewed, importHolds, sentences);
    const kit::ConnectionProfile defaults = reloadStoredSessions().draft;
    require(hasDormantFraming(defaults, 9600, kit::SerialParity::odd, kit::SerialFlowControl::xonXoff),
            "Source serial defaults lost");
    activateDormantSession(model, kept.imported);
    model.setCategory("Connection/Serial");
    Task<> controlCaptures = captureAppearancePair(model.configurationWindow(), directory, "serial-controls");
    co_await controlCaptures;
    undoThenRedo(model, kept, before, sentences);

    Task<> refusing =
        refuseUnsupportedExport(model, file, invalidOnlyExport(), kept.imported, invalidOnly, invalidOnly);
    co_await refusing;
    require(startedNothing(model), invalidOnly);
    printLine("PASS serial mixed review/Cancel/import/reload/archive/Undo/Redo; supported dormant/default "
              "framing activates only after explicit Serial/path selection; invalid framing and unmapped "
              "active COM sessions skipped without values; no terminal/agent/device opened");
}

} // namespace

Task<> windowsSerialSnapshots(AppModel &model, const std::string &directory, bool)
{
    co_await concludeSnapshotScenario(model, importSerialFraming(model, directory),
                                      "SNAPSHOT done " + directory);
}

} // namespace app::verification
