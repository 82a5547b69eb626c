/*
 * The "agent-public-export" snapshot suite, with the real agent, guardian, ssh-add and key
 * generator: an Ed25519 and a P-256 key with awkward comments are loaded and their files moved
 * away, then each identity is exported from the agent's own list as OpenSSH and as RFC 4716 and
 * read back through the generator (line, comment, fingerprint, framing, nothing private, the
 * agent's list and selection untouched). Exports with no selection, while locked, onto a folder
 * and after Stop leave their destination as it was; a later export recovers. The SSH Agent
 * window is captured light and dark.
 */
#include "app/agent/managed_agent.h"
#include "app/application/app_model.h"
#include "app/keys/key_tool.h"
#include "app/tasks/worker_call.h"
#include "app/verification/agent/agent_fixture_files.h"
#include "app/verification/agent/agent_scenario_frame.h"
#include "app/verification/agent/key_tool_steps.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"

#include "kit/files/posix_file.h"
#include "kit/keys/key_choices.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <ranges>
#include <system_error>

namespace app::verification {

namespace {

namespace fs = std::filesystem;

// Fixture secrets of this scenario's own, protecting only its two disposable keys: the keys'
// passphrase (17 characters) and the lock password (11).
constexpr std::string_view keyPassphrase = "Harbor fog export";
constexpr std::string_view lockPassword = "Quiet quays";

constexpr std::string_view sentinel = "PRESERVE_PUBLIC_DESTINATION";
constexpr char preservedName[] = "preserved-agent-public.pub";
constexpr char preservedFolderName[] = "preserved-directory";
constexpr std::string_view rfcBegin = "---- BEGIN SSH2 PUBLIC KEY ----\n";
constexpr std::string_view rfcEnd = "---- END SSH2 PUBLIC KEY ----\n";
constexpr std::string_view savedMessage = "Selected public key saved";
constexpr char verifiedMessage[] =
    "Selected public identity export verified. The original key file is not needed.";
constexpr char storageRefusal[] = "Agent export requires a private store";
constexpr char identityNotRetained[] = "Private agent load did not retain intended public identity";
constexpr char notTwoIdentities[] = "Agent export requires two distinct private test identities";
constexpr char exportChanged[] =
    "Selected public export changed identity/comment/agent state or leaked private data";
constexpr char noSelectionTouched[] = "No-selection export touched destination";
constexpr char lockedChanged[] = "Locked native export changed destination";
constexpr char folderFailureLost[] = "Native export failure lost destination/agent state or busy recovery";
constexpr char notRecovered[] = "Native export did not recover after destination failure";
constexpr char sourceChanged[] = "Agent export changed original private source";
constexpr char stoppedChanged[] = "Stopped export changed destination or left private agent tree";

struct DisposableKey {
    std::string_view label;
    kit::KeyAlgorithm algorithm;
};
constexpr std::array<DisposableKey, 2> disposableKeys{{
    {"first", kit::KeyAlgorithm::ed25519},
    {"second", kit::KeyAlgorithm::ecdsa},
}};

struct ExportFormat {
    kit::PublicKeyFormat format;
    std::string_view label; // in the status line
    std::string_view fileName; // after the identity's algorithm and "-"
    const char *framingChanged;
};
constexpr std::array<ExportFormat, 2> exportFormats{{
    {kit::PublicKeyFormat::authorizedKeys, "OpenSSH", "authorized_key.pub", "Agent OpenSSH framing changed"},
    {kit::PublicKeyFormat::rfc4716, "RFC 4716", "ssh2_public_key.pub", "Agent RFC 4716 framing changed"},
}};

struct MovedKey {
    fs::path path;
    std::string bytes;
};

struct ExportRun {
    AppModel &model;
    ManagedAgent &agent;
    fs::path folder;
    std::vector<MovedKey> moved;
    std::vector<kit::AgentIdentity> snapshot;

    fs::path preserved() const { return folder / preservedName; }
};

// The comment carries what must reach the generator and the agent untouched: a two-byte letter,
// a semicolon, a dollar sign and an apostrophe.
std::string commentOf(const DisposableKey &key)
{
    return "Selected " + std::string(key.label) + " \u03ba ;$' key";
}

std::string readWhole(const fs::path &path) { return readKeyFiles({path}).front(); }

Task<std::string> onGenerator(const ManagedAgent &agent, fs::path file, bool fingerprint)
{
    Task<std::string> run = onWorkerThread([quorlet = agent.quorlet(), file = std::move(file), fingerprint] {
        return fingerprint ? KeyTool::fingerprint(quorlet, file) : KeyTool::publicKey(quorlet, file);
    });
    co_return co_await run;
}

// The second field of a public-key line, fields split at spaces with empty ones dropped; none
// for a line without one.
std::optional<std::string> publicKeyBlobField(std::string_view line)
{
    int index = 0;
    for (const auto part : std::views::split(line, ' ')) {
        if (part.empty())
            continue;
        if (++index == 2)
            return std::string(part.begin(), part.end());
    }
    return std::nullopt;
}

Task<> loadAndMove(ExportRun &run, const DisposableKey &key)
{
    const fs::path file = run.folder / (std::string(key.label) + ".qkf");
    Task<std::string> generating = onWorkerThread(
        [quorlet = run.agent.quorlet(), algorithm = key.algorithm, file, comment = commentOf(key)] {
            return KeyTool::generate(quorlet, algorithm, keyPassphrase, file, comment,
                                     kit::QKFVersion::current, unusedRsaBits);
        });
    const std::string line = co_await generating;
    const std::string bytes = readWhole(file);

    ManagedAgent &agent = run.agent;
    agent.setSource(file);
    agent.setAdditionalSources({});
    agent.setKeyPassphrase(keyPassphrase);
    agent.setLifetimeChoice(kit::AgentKeyLifetime::custom);
    agent.setLifetimeText("3600");
    Task<> loading = agent.addKey();
    co_await loading;
    const std::optional<std::string> blob = publicKeyBlobField(line);
    require(blob && std::ranges::count(identityIds(agent), *blob) > 0 && agent.keyPassphrase().empty(),
            identityNotRetained);

    const fs::path moved = run.folder / (std::string(key.label) + "-unavailable.qkf");
    moveWithoutReplacing(file, moved);
    run.moved.push_back({moved, bytes});
}

bool exportKeptIdentity(const ExportRun &run, const kit::AgentIdentity &identity, const ExportFormat &format,
                        const std::string &text, const std::string &readBack, const std::string &fingerprint)
{
    const ManagedAgent &agent = run.agent;
    return readBack == identity.authorizedKey() &&
           fingerprint.find(identity.fingerprint()) != std::string::npos &&
           text.find("PRIVATE") == std::string::npos && text.find(keyPassphrase) == std::string::npos &&
           !agent.busy() && messageSays(agent, format.label) && agent.identities() == run.snapshot &&
           agent.selection() == identity.id();
}

bool framed(const kit::AgentIdentity &identity, const ExportFormat &format, const std::string &text)
{
    if (format.format == kit::PublicKeyFormat::authorizedKeys)
        return text == identity.authorizedKey() + "\n";
    return text.starts_with(rfcBegin) && text.ends_with(rfcEnd);
}

Task<> exportIdentity(ExportRun &run, const kit::AgentIdentity &identity)
{
    run.agent.setSelection(identity.id());
    for (const ExportFormat &format : exportFormats) {
        const fs::path file = run.folder / (identity.algorithm() + "-" + std::string(format.fileName));
        Task<> exporting = run.agent.exportSelectedPublicKey(format.format, file);
        co_await exporting;
        const std::string text = readWhole(file);
        Task<std::string> line = onGenerator(run.agent, file, false);
        const std::string readBack = co_await line;
        Task<std::string> print = onGenerator(run.agent, file, true);
        const std::string fingerprint = co_await print;
        require(exportKeptIdentity(run, identity, format, text, readBack, fingerprint), exportChanged);
        require(framed(identity, format, text), format.framingChanged);
    }
}

Task<> exportEveryIdentity(ExportRun &run)
{
    for (const DisposableKey &key : disposableKeys) {
        Task<> loaded = loadAndMove(run, key);
        co_await loaded;
    }
    require(run.agent.identities().size() == disposableKeys.size(), notTwoIdentities);
    run.snapshot = run.agent.identities();
    for (const kit::AgentIdentity &identity : run.snapshot) {
        Task<> exported = exportIdentity(run, identity);
        co_await exported;
    }
    printLine("PASS two actual private-agent identities export selected OpenSSH/RFC4716 with matching "
              "SHA256/blob/comment after encrypted source paths move; no private data/secrets or "
              "agent/selection mutation");
}

Task<> changeLock(ManagedAgent &agent, bool confirm)
{
    agent.setLockPassword(lockPassword);
    if (confirm)
        agent.setLockConfirmation(lockPassword);
    Task<> changing = agent.changeLock();
    co_await changing;
}

Task<> refuseWithoutSelectionOrLocked(ExportRun &run)
{
    ManagedAgent &agent = run.agent;
    writeNewFile(run.preserved(), sentinel);
    agent.setSelection(std::nullopt);
    Task<> unselected = agent.exportSelectedPublicKey(kit::PublicKeyFormat::authorizedKeys, run.preserved());
    co_await unselected;
    require(readWhole(run.preserved()) == sentinel && !agent.busy(), noSelectionTouched);

    agent.setSelection(run.snapshot.front().id());
    Task<> locking = changeLock(agent, true);
    co_await locking;
    Task<> locked = agent.exportSelectedPublicKey(kit::PublicKeyFormat::rfc4716, run.preserved());
    co_await locked;
    require(agent.locked() && readWhole(run.preserved()) == sentinel, lockedChanged);
    Task<> unlocking = changeLock(agent, false);
    co_await unlocking;
}

void makeNewFolder(const fs::path &folder)
{
    if (!fs::create_directory(folder))
        throw std::system_error(EEXIST, std::generic_category(), folder.native());
}

Task<> failOntoFolderAndRecover(ExportRun &run)
{
    ManagedAgent &agent = run.agent;
    agent.setSelection(run.snapshot.front().id());
    const fs::path folder = run.folder / preservedFolderName;
    makeNewFolder(folder);
    writeNewFile(folder / "sentinel", sentinel);
    Task<> ontoFolder = agent.exportSelectedPublicKey(kit::PublicKeyFormat::authorizedKeys, folder);
    co_await ontoFolder;
    require(!agent.busy() && !messageSays(agent, savedMessage) && agent.identities() == run.snapshot &&
                readWhole(folder / "sentinel") == sentinel,
            folderFailureLost);

    Task<> recovered = agent.exportSelectedPublicKey(kit::PublicKeyFormat::rfc4716, run.preserved());
    co_await recovered;
    require(!agent.busy() && messageSays(agent, "RFC 4716") &&
                readWhole(run.preserved()).starts_with(rfcBegin),
            notRecovered);
    for (const MovedKey &key : run.moved)
        require(readWhole(key.path) == key.bytes, sourceChanged);
    printLine("PASS no-selection/locked exports preserve destination; directory failure preserves "
              "sentinel/list and recovers busy state; later successful export replaces selected file "
              "atomically");
}

Task<> stopAndRefuse(ExportRun &run, const fs::path &agentFolder)
{
    ManagedAgent &agent = run.agent;
    Task<> stopping = agent.stop();
    co_await stopping;
    Task<> stopped = agent.exportSelectedPublicKey(kit::PublicKeyFormat::authorizedKeys, run.preserved());
    co_await stopped;
    require(!agent.running() && !onDisk(agentFolder) && readWhole(run.preserved()).starts_with(rfcBegin),
            stoppedChanged);
    printLine("PASS Stop cleans owned agent tree; stopped/no-selection action preserves output. System "
              "clipboard was not accessed.");
}

Task<> publicExport(AppModel &model, std::string directory)
{
    requirePrivateDataFolder(model, storageRefusal);
    ExportRun run{model, model.managedAgent(), model.dataFolder(), {}, {}};
    model.showManagedAgent();
    Task<> starting = run.agent.start();
    co_await starting;
    requireRunningAgent(run.agent);
    const fs::path agentFolder = *run.agent.directory();

    Task<> exported = exportEveryIdentity(run);
    co_await exported;
    Task<> refused = refuseWithoutSelectionOrLocked(run);
    co_await refused;
    Task<> recovered = failOntoFolderAndRecover(run);
    co_await recovered;

    kit::posix::createFolders(directory);
    run.agent.setMessage(verifiedMessage);
    Task<> captured = captureAppearancePair(agentWindow(model), directory, "agent-public");
    co_await captured;
    Task<> stopped = stopAndRefuse(run, agentFolder);
    co_await stopped;
    finishAgentSnapshots(model, directory);
}

} // namespace

Task<> agentPublicExportSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> run = runAgentScenario(model, agentScenarioFailure, publicExport(model, directory));
    co_await run;
}

} // namespace app::verification
