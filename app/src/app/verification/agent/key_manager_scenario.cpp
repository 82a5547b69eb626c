/*
 * The "keys" snapshot suite: the key generator makes a passphrase-protected Ed25519 key, which
 * is QKF 3, encrypted and mode 0600, and decrypts it again with that passphrase into the modern
 * OpenSSH form; a generation whose generator is missing leaves that key byte for byte. The SSH
 * Keys window then shows the key, captured light and dark with focus.
 */
#include "app/agent/managed_agent.h"
#include "app/application/app_model.h"
#include "app/keys/key_manager_controller.h"
#include "app/keys/key_tool.h"
#include "app/tasks/worker_call.h"
#include "app/verification/agent/agent_fixture_files.h"
#include "app/verification/agent/agent_scenario_frame.h"
#include "app/verification/agent/key_tool_steps.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"

namespace app::verification {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The passphrase of the one disposable key this scenario makes in the run's folder (25
// characters: letters, digits and spaces).
constexpr std::string_view fixturePassphrase = "disposable key 17 manager";

constexpr PairCapture keyWindowCapture{.requireFocus = true, .keyAndSettle = 250ms};

constexpr char encryptedKeyFailed[] = "Generated encrypted key/permissions failed";
constexpr char missingHelperGenerated[] = "Missing helper unexpectedly generated a key";
constexpr char destinationChanged[] = "Failed key generation changed the destination";
constexpr char missingKeyManager[] = "Missing key manager";

Task<std::string> generateWith(fs::path generator, fs::path destination)
{
    return onWorkerThread([generator = std::move(generator), destination = std::move(destination)] {
        return KeyTool::generate(generator, kit::KeyAlgorithm::ed25519, fixturePassphrase, destination,
                                 std::nullopt, kit::QKFVersion::current, unusedRsaBits);
    });
}

Task<> decryptToOpenSSH(fs::path generator, fs::path key, fs::path destination)
{
    return onWorkerThread(
        [generator = std::move(generator), key = std::move(key), destination = std::move(destination)] {
            KeyTool::run(generator,
                         {generatorPath(key), "--old-passphrase", "/dev/stdin", "--new-passphrase",
                          "/dev/null", "-O", "private-openssh-new", "-o", generatorPath(destination)},
                         fixturePassphrase);
        });
}

// Whether a generation through `generator` failed.
Task<bool> generationRefused(fs::path generator, fs::path destination)
{
    try {
        Task<std::string> generating = generateWith(std::move(generator), std::move(destination));
        co_await generating;
    } catch (const std::exception &) {
        co_return true;
    }
    co_return false;
}

Task<> generateAndPreserve(AppModel &model, std::string directory)
{
    makeSnapshotFolder(directory);
    const fs::path generator = model.managedAgent().quorlet();
    const fs::path key = model.dataFolder() / "disposable-key.qkf";

    Task<std::string> generating = generateWith(generator, key);
    const std::string publicKey = co_await generating;
    const std::string text = readText(key);
    require(publicKey.starts_with("ssh-ed25519 ") && hasPrivateMode(key) &&
                containsText(text, "Encryption: aes256-cbc"),
            encryptedKeyFailed);
    Task<> decrypting = decryptToOpenSSH(generator, key, model.dataFolder() / "disposable-key.openssh");
    co_await decrypting;
    printLine("PASS generated encrypted QKF decrypts through upstream Quorlet and retains 0600 permissions");

    const std::string before = readText(key);
    Task<bool> refused = generationRefused(model.dataFolder() / "missing-helper", key);
    require(co_await refused, missingHelperGenerated);
    require(readText(key) == before, destinationChanged);
    printLine("PASS failed generation preserves the existing key");

    KeyManagerController &controller = requireKeyManager(model, missingKeyManager);
    KeyManagerModel &keys = controller.model();
    keys.setPublicKey(publicKey);
    keys.setFileName(key.filename().string());
    keys.setMessage("Disposable encrypted key generated and verified.");
    Task<> captured = captureAppearancePair(&controller.window(), directory, "ssh-keys", keyWindowCapture);
    co_await captured;
    finishSnapshots("SNAPSHOT done " + directory);
}

} // namespace

Task<> keyManagerSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> run = runAgentScenario(model, keyToolFailure, generateAndPreserve(model, directory));
    co_await run;
}

} // namespace app::verification
