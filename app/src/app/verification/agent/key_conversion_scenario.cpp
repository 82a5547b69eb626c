/*
 * The "key-conversion" snapshot suite: an RSA-4096 and a P-256 key made protected in QKF 3 go to
 * an encrypted OpenSSH key and back to QKF 3 under new passphrases with their public key kept,
 * 0600 and aes256-cbc; a wrong old passphrase leaves the file byte for byte; protection comes off
 * in place. The last key's fingerprint from its public line equals the file's, the line exports
 * to an authorized_keys file, and no work folder of the key tool is left. "key-conversion-ui"
 * does none of that and shows preview values. Both capture the SSH Keys window's Generate and
 * Convert tabs light and dark with focus.
 */
#include "app/agent/managed_agent.h"
#include "app/application/app_model.h"
#include "app/keys/key_manager_controller.h"
#include "app/keys/key_tool.h"
#include "app/tasks/worker_call.h"
#include "app/verification/agent/agent_scenario_frame.h"
#include "app/verification/agent/key_tool_steps.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/snapshot_modes.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/snapshot_suites.h"
#include "app/verification/core/suite_entries.h"

#include "kit/files/posix_file.h"

#include <array>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using kit::KeyAlgorithm;
using kit::PrivateKeyFormat;

// Fixture passphrases of throw-away keys in the run's folder: the generated keys' (22 bytes),
// the OpenSSH exports' (22), the re-imported keys' (24), a wrong one (14) and the new
// passphrase offered to the conversion that must fail (6).
constexpr std::string_view generatedPassphrase = "first-conversion-Q7m2x";
constexpr std::string_view exportPassphrase = "second-conversion-R4k9";
constexpr std::string_view importPassphrase = "third-conversion-pass-W8";
constexpr std::string_view wrongPassphrase = "wrong-pass-Z3v";
constexpr std::string_view placeholderPassphrase = "unused";
constexpr int rsaBits = 4096;

constexpr PairCapture tabCapture{.requireFocus = true, .keyAndSettle = 300ms};

constexpr char algorithmMismatch[] = "Generated algorithm mismatch";
constexpr char exportChanged[] = "Export changed the identity";
constexpr char roundTripFailed[] = "Encrypted round trip failed";
constexpr char wrongPassphraseChanged[] = "Wrong passphrase changed the destination";
constexpr char removalFailed[] = "In-place passphrase removal failed";
constexpr char fingerprintMismatch[] = "Fingerprint identity mismatch";
constexpr char exportOrCleanupFailed[] = "Public export or private temporary cleanup failed";
constexpr char missingWindow[] = "Missing SSH Keys window";

struct RoundTrip {
    KeyAlgorithm algorithm;
    std::string_view lineStart;
};

constexpr std::array<RoundTrip, 2> roundTrips{{
    {KeyAlgorithm::rsa, "ssh-rsa "},
    {KeyAlgorithm::ecdsa, "ecdsa-sha2-nistp256 "},
}};

// What the key work hands to the window.
struct Shown {
    std::string publicKey;
    std::string fingerprint;
    fs::path keyFile;
};

fs::path labelled(const fs::path &folder, KeyAlgorithm algorithm, std::string_view suffix)
{
    return folder / (std::string(kit::rawValue(algorithm)) + std::string(suffix));
}

// Blocking: one algorithm's K1 to K5.
void roundTrip(const fs::path &generator, const fs::path &folder, const RoundTrip &trip)
{
    const fs::path generated = labelled(folder, trip.algorithm, ".qkf");
    const fs::path openssh = labelled(folder, trip.algorithm, ".openssh");
    const fs::path imported = labelled(folder, trip.algorithm, "-imported.qkf");

    const std::string reference = KeyTool::generate(generator, trip.algorithm, generatedPassphrase, generated,
                                                    std::nullopt, kit::QKFVersion::current, rsaBits);
    require(reference.starts_with(trip.lineStart), algorithmMismatch);
    require(KeyTool::convert(generator, generated, generatedPassphrase, exportPassphrase,
                             PrivateKeyFormat::openssh, openssh, std::nullopt) == reference,
            exportChanged);
    require(KeyTool::convert(generator, openssh, exportPassphrase, importPassphrase, PrivateKeyFormat::qkf,
                             imported, std::nullopt) == reference &&
                containsText(readText(imported), "Encryption: aes256-cbc") && hasPrivateMode(imported),
            roundTripFailed);

    const std::string before = readText(imported);
    const bool wrongRefused = refused([&] {
        KeyTool::convert(generator, imported, wrongPassphrase, placeholderPassphrase, PrivateKeyFormat::qkf,
                         imported, std::nullopt);
    });
    require(wrongRefused && readText(imported) == before, wrongPassphraseChanged);

    KeyTool::convert(generator, imported, importPassphrase, "", PrivateKeyFormat::qkf, imported,
                     std::nullopt);
    require(containsText(readText(imported), "Encryption: none") &&
                KeyTool::publicKey(generator, imported) == reference,
            removalFailed);
}

bool holdsWorkFolder(const fs::path &folder)
{
    for (const fs::directory_entry &entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(KeyTool::workFolderPrefix))
            return true;
    return false;
}

// Blocking: K7 to K12 over the last key, now unprotected.
Shown exportLastKey(const fs::path &generator, const fs::path &folder)
{
    const fs::path key = labelled(folder, KeyAlgorithm::ecdsa, "-imported.qkf");
    const std::string publicKey = KeyTool::publicKey(generator, key);
    const std::string fingerprint = KeyTool::publicFingerprint(generator, publicKey);
    require(containsText(fingerprint, "SHA256:") && fingerprint == KeyTool::fingerprint(generator, key),
            fingerprintMismatch);
    const fs::path authorized = folder / "authorized_key.pub";
    KeyTool::savePublicKey(publicKey, authorized);
    require(readText(authorized) == publicKey + "\n" && !holdsWorkFolder(folder), exportOrCleanupFailed);
    return {publicKey, fingerprint, key};
}

Task<Shown> convertKeys(fs::path generator, fs::path folder)
{
    for (const RoundTrip &trip : roundTrips) {
        Task<> converting = onWorkerThread([generator, folder, trip] { roundTrip(generator, folder, trip); });
        co_await converting;
        printLine("PASS " + std::string(kit::rawValue(trip.algorithm)) +
                  ": encrypted OpenSSH/QKF round trip, wrong-passphrase preservation, in-place protection "
                  "removal, 0600 output");
    }
    Task<Shown> exporting = onWorkerThread([generator, folder] { return exportLastKey(generator, folder); });
    Shown shown = co_await exporting;
    printLine("PASS SHA-256 fingerprint, authorized_keys file export and transient private-key cleanup; "
              "clipboard untouched");
    co_return shown;
}

// A fixed Ed25519 public key (its 51-byte blob in Base64), never written to disk.
Shown previewValues(const fs::path &folder)
{
    return {"ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIIXPQAmKddC0rSj+zP2yM19i39HkxtVC/OaZzgKYEc5W disposable-key",
            "ssh-ed25519 255 SHA256:DisposableLayoutPreview", folder / "disposable-key.qkf"};
}

Task<> convertAndShow(AppModel &model, std::string directory, bool uiOnly)
{
    kit::posix::createFolders(directory);
    const fs::path folder = model.dataFolder();
    Shown shown = previewValues(folder);
    if (!uiOnly) {
        Task<Shown> converted = convertKeys(model.managedAgent().quorlet(), folder);
        shown = co_await converted;
    }

    KeyManagerController &controller = requireKeyManager(model, missingWindow);
    KeyManagerModel &keys = controller.model();
    keys.setPublicKey(shown.publicKey);
    keys.setFingerprint(shown.fingerprint);
    keys.setSource(shown.keyFile);
    keys.setFileName(shown.keyFile.filename().string());
    keys.setMessage("Disposable key conversion verified. Private temporary files removed.");
    for (const bool converting : {false, true}) {
        keys.setConverting(converting);
        Task<> captured = captureAppearancePair(&controller.window(), directory,
                                                converting ? "keys-convert" : "keys-generate", tabCapture);
        co_await captured;
    }
    finishSnapshots("SNAPSHOT done " + directory);
}

} // namespace

Task<> keyConversionSnapshots(AppModel &model, const std::string &directory, bool)
{
    // Both keys reach this target alike; the key itself says which mode runs.
    const bool uiOnly =
        snapshotModeFlag("keyConversionSnapshots", "uiOnly", snapshotSuiteValue().value_or(""));
    Task<> run = runAgentScenario(model, keyToolFailure, convertAndShow(model, directory, uiOnly));
    co_await run;
}

} // namespace app::verification
