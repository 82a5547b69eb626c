/*
 * The "ecdsa-curves" snapshot suite: P-384 and P-521 keys made through the SSH Keys window's
 * model (protected QKF 3, 0600, secrets cleared, the dormant RSA size ignored) convert to a
 * protected OpenSSH key and back, export in both public formats with their comment, load into
 * the private agent, which signs with each after its file was moved away; the system's
 * ssh-keygen verifies the signature with no agent at all, and the key file keeps its bytes. Stop
 * removes the agent's folder. The SSH Keys and SSH Agent windows are captured light and dark.
 */
#include "app/agent/managed_agent.h"
#include "app/application/app_model.h"
#include "app/keys/key_manager_controller.h"
#include "app/keys/key_tool.h"
#include "app/tasks/worker_call.h"
#include "app/verification/agent/agent_fixture_files.h"
#include "app/verification/agent/agent_scenario_frame.h"
#include "app/verification/agent/fixture_signatures.h"
#include "app/verification/agent/key_tool_steps.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"

#include "kit/files/posix_file.h"

#include <algorithm>
#include <array>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using kit::KeyAlgorithm;
using kit::PrivateKeyFormat;
using kit::PublicKeyFormat;

// The passphrase of the throw-away curve keys in the run's folder (29 characters, 30 UTF-8
// bytes: letters and spaces with one Greek letter).
constexpr std::string_view curvePassphrase = "Disposable curve passphrase \u03bb";
constexpr char dormantRsaText[] = "invalid dormant RSA text";
constexpr char signedMessage[] = "Disposable curve signature \u03c0\n";
constexpr char agentLifetime[] = "3600";
constexpr char signatureArmour[] = "-----BEGIN SSH SIGNATURE-----";
constexpr BoundedWait generationWait{1500, 20ms};

constexpr char storageRefusal[] = "Curve checks require a private store";
constexpr char missingTool[] = "Missing key tool";
constexpr char defaultsChanged[] = "Existing algorithm defaults changed";
constexpr char formatFailed[] = "Curve key format/protection/permissions failed";
constexpr char conversionChanged[] = "Protected curve conversion changed public identity/comment";
constexpr char exportChanged[] = "Curve public export changed identity/comment";
constexpr char missingSignature[] = "Missing agent signature";
constexpr char sourceChanged[] = "Agent signing changed source key";
constexpr char notTwoIdentities[] = "Expected exactly two new curve identities";
constexpr char cleanupFailed[] = "Curve agent cleanup failed";

struct Curve {
    std::string_view name;
    KeyAlgorithm algorithm;
};

constexpr std::array<Curve, 2> curves{{
    {"nistp384", KeyAlgorithm::ecdsa384},
    {"nistp521", KeyAlgorithm::ecdsa521},
}};

struct PublicExport {
    PublicKeyFormat format;
    std::string_view fileName;
};

constexpr std::array<PublicExport, 2> publicExports{{
    {PublicKeyFormat::authorizedKeys, "authorized_key.pub"},
    {PublicKeyFormat::rfc4716, "ssh2_public_key.pub"},
}};

// What every pass shares.
struct CurveRun {
    fs::path generator;
    fs::path folder;
    fs::path socket;
};

fs::path curveFile(const CurveRun &run, const Curve &curve, std::string_view suffix)
{
    return run.folder / (std::string(curve.name) + std::string(suffix));
}

bool pinsP256Arguments()
{
    constexpr std::array<std::string_view, 4> expected{"-t", "ecdsa", "-b", "256"};
    const kit::GeneratorArguments arguments = kit::rowOf(KeyAlgorithm::ecdsa).arguments;
    return std::equal(arguments.begin(), arguments.end(), expected.begin(), expected.end());
}

// The key tool's generation through its model, as the window runs it.
Task<> generateCurveKey(KeyManagerModel &keys, const Curve &curve, const fs::path &key)
{
    const std::string name(curve.name);
    keys.setAlgorithm(curve.algorithm);
    keys.setRsaBitsText(dormantRsaText);
    keys.setPassphrase(curvePassphrase);
    keys.setConfirmation(curvePassphrase);
    keys.setCommentOverride("Disposable " + name + " \u03ba ;$' key");
    Task<> generating = keys.generate(key);
    Task<bool> idle = waitUntilIdle(keys, generationWait);
    co_await idle;
    const std::optional<std::string> &message = keys.message();
    require(!keys.busy() && message && containsText(*message, "Private key saved") &&
                keys.publicKey().starts_with("ecdsa-sha2-" + name + " ") && keys.passphrase().empty() &&
                keys.confirmation().empty() && !keys.rsaValidation() &&
                containsText(keys.fingerprint(), "SHA256:"),
            "Native " + name + " generation failed: " + message.value_or(""));
}

// Blocking: both protected conversions and both public exports keep the line.
void convertAndExport(const CurveRun &run, const Curve &curve, const fs::path &key, const std::string &line)
{
    const fs::path openssh = curveFile(run, curve, ".openssh");
    require(KeyTool::convert(run.generator, key, curvePassphrase, curvePassphrase, PrivateKeyFormat::openssh,
                             openssh, std::nullopt) == line &&
                KeyTool::convert(run.generator, openssh, curvePassphrase, curvePassphrase,
                                 PrivateKeyFormat::qkf, curveFile(run, curve, "-roundtrip.qkf"),
                                 std::nullopt) == line,
            conversionChanged);
    for (const PublicExport &exported : publicExports)
        require(exportReadsBack(run.generator, line, exported.format,
                                curveFile(run, curve, "-" + std::string(exported.fileName))),
                exportChanged);
}

// The key loaded with a custom hour; the identity whose blob is the line's key data.
Task<kit::AgentIdentity> loadCurveKey(ManagedAgent &agent, const Curve &curve, const fs::path &key,
                                      const std::string &line)
{
    agent.setSource(key);
    agent.setAdditionalSources({});
    agent.setKeyPassphrase(curvePassphrase);
    agent.setLifetimeChoice(kit::AgentKeyLifetime::custom);
    agent.setLifetimeText(agentLifetime);
    Task<> loading = agent.addKey();
    co_await loading;

    const std::string failure = "Private agent curve load failed: " + agent.message();
    // A line without key data names no identity.
    const std::vector<std::string_view> fields = lineFields(line);
    require(fields.size() >= 2, failure);
    const std::vector<kit::AgentIdentity> &identities = agent.identities();
    const auto found =
        std::find_if(identities.begin(), identities.end(),
                     [&](const kit::AgentIdentity &identity) { return identity.id() == fields[1]; });
    require(found != identities.end() && found->algorithm() == "ecdsa-sha2-" + std::string(curve.name) &&
                agent.keyPassphrase().empty(),
            failure);
    co_return *found;
}

// Signed through the agent, verified by ssh-keygen with no agent.
Task<> signAndVerify(const CurveRun &run, const Curve &curve, const std::string &line)
{
    const fs::path signer = curveFile(run, curve, "-signer.pub");
    const fs::path allowed = curveFile(run, curve, "-allowed");
    const fs::path signature = curveFile(run, curve, ".sig");
    writeSignerFiles(line, signer, allowed);

    Task<std::string> signing = signThroughAgent(signer, signedMessage, run.socket);
    const std::string armoured = co_await signing;
    require(armoured.starts_with(signatureArmour), missingSignature);
    writeNewFile(signature, armoured);
    Task<std::string> verifying = verifyWithoutAgent(allowed, signature, signedMessage);
    co_await verifying;
}

Task<> checkCurve(AppModel &model, KeyManagerModel &keys, const CurveRun &run, const Curve &curve)
{
    const fs::path key = run.folder / ("id_" + std::string(kit::rowOf(curve.algorithm).caseName) + ".qkf");
    Task<> generating = generateCurveKey(keys, curve, key);
    co_await generating;
    const std::string bytes = readText(key);
    require(bytes.starts_with("Morva-User-Key-File-3:") && containsText(bytes, "Encryption: aes256-cbc") &&
                hasPrivateMode(key),
            formatFailed);

    const std::string line = keys.publicKey();
    Task<> converting = onWorkerThread([run, curve, key, line] { convertAndExport(run, curve, key, line); });
    co_await converting;

    ManagedAgent &agent = model.managedAgent();
    Task<kit::AgentIdentity> loading = loadCurveKey(agent, curve, key, line);
    const kit::AgentIdentity identity = co_await loading;
    agent.setSelection(identity.id());
    const fs::path unavailable = curveFile(run, curve, "-unavailable.qkf");
    moveWithoutReplacing(key, unavailable);
    Task<> signing = signAndVerify(run, curve, line);
    co_await signing;
    require(readText(unavailable) == bytes, sourceChanged);
    printLine("PASS native encrypted " + std::string(curve.name) +
              " QKF3/0600/secret clearing; protected OpenSSH round trip and both public exports preserve "
              "identity/comment; private-agent signing after source moves independently verifies without "
              "inherited agent");
}

// Light, then dark: the SSH Keys window, then the SSH Agent window.
Task<> captureCurveWindows(AppModel &model, const KeyManagerController &controller,
                           const std::string &directory)
{
    for (const Appearance appearance : snapshotPasses) {
        setApplicationAppearance(appearance);
        Task<> keysWindow =
            capture(snapshotImagePath(directory, "ecdsa-curves", appearance), &controller.window(), false);
        co_await keysWindow;
        Task<> agentShown =
            capture(snapshotImagePath(directory, "ecdsa-agent", appearance), agentWindow(model), false);
        co_await agentShown;
    }
}

Task<> checkCurves(AppModel &model, std::string directory)
{
    ManagedAgent &agent = model.managedAgent();
    requirePrivateDataFolder(model, storageRefusal);
    KeyManagerController &controller = requireKeyManager(model, missingTool);
    model.showManagedAgent();
    KeyManagerModel &keys = controller.model();
    require(keys.algorithm() == KeyAlgorithm::ed25519 && pinsP256Arguments(), defaultsChanged);

    Task<> starting = agent.start();
    co_await starting;
    requireRunningAgent(agent);
    const fs::path agentFolder = *agent.directory();
    const CurveRun run{keys.executable(), model.dataFolder(), agent.socketForConnection()};
    for (const Curve &curve : curves) {
        Task<> checked = checkCurve(model, keys, run, curve);
        co_await checked;
    }
    require(agent.identities().size() == 2, notTwoIdentities);

    kit::posix::createFolders(directory);
    keys.setMessage("P-384 and P-521 generation, protected conversion and private-agent signing verified.");
    agent.setMessage("Both curve identities signed with source paths unavailable.");
    Task<> captured = captureCurveWindows(model, controller, directory);
    co_await captured;

    Task<> stopping = agent.stop();
    co_await stopping;
    require(!agent.running() && !onDisk(agentFolder), cleanupFailed);
    printLine("PASS owned curve agent tree removed; no clipboard access");
    finishAgentSnapshots(model, directory);
}

} // namespace

Task<> ecdsaCurveSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> run = runAgentScenario(model, agentScenarioFailure, checkCurves(model, directory));
    co_await run;
}

} // namespace app::verification
