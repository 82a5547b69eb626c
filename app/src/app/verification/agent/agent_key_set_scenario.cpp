/*
 * The "agent-key-set" snapshot suite, with the real agent, guardian, ssh-add and key generator:
 * one shared passphrase loads a set of five files past a key with another passphrase, a public
 * key alone and a missing file, in selection order, beside an identity already held; refused
 * selections keep the accepted one; a refused lifetime starts no load; Stop Loading finishes the
 * file in progress and skips the rest; a locked or stopped agent loads nothing. The SSH Agent
 * window is captured with its results collapsed and expanded, light and dark.
 */
#include "app/agent/managed_agent.h"
#include "app/application/app_model.h"
#include "app/keys/key_tool.h"
#include "app/tasks/worker_call.h"
#include "app/verification/agent/agent_fixture_files.h"
#include "app/verification/agent/agent_scenario_frame.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"

#include "kit/files/posix_file.h"

#include <algorithm>

namespace app::verification {

namespace {

namespace fs = std::filesystem;

// Fixture secrets of this scenario's own; they protect only the disposable keys it makes in the
// run's folder. The set's shared passphrase (30 characters, 31 UTF-8 bytes), the other key's
// password (25) and the lock password (21).
constexpr std::string_view sharedPassphrase = "Shared lantern quay mossy fer\u00f8";
constexpr std::string_view otherPassword = "Other gravel path in dusk";
constexpr std::string_view lockPassword = "Lock the quiet harbor";

constexpr std::int64_t setLifetime = 120;
constexpr char refusedLifetimeText[] = "120.5";

constexpr char storageRefusal[] = "Key-set check requires private store";
constexpr char baselineFailed[] = "Baseline existing identity load failed";
constexpr char selectionChanged[] = "Invalid key-set selection changed accepted files";
constexpr char mixedLoadFailed[] = "Mixed native key-set load/results/cleanup failed: ";
constexpr char sourceChanged[] = "Key-set load changed private source";
constexpr char lifetimeReachedLoad[] = "Invalid batch lifetime reached key load";
constexpr char runNotObserved[] = "Could not observe active key-set run";
constexpr char stopLoadingFailed[] = "Stop Loading did not finish current file and skip rest";
constexpr char lockedLoaded[] = "Locked key-set action loaded keys";
constexpr char stoppedRevived[] = "Stopped key-set action revived owned agent";

// The set's files in the data folder; the names carry what must reach the generator and ssh-add
// untouched (a non-ASCII letter, spaces, a semicolon and a dollar sign).
struct KeySet {
    fs::path first, differentPassword, publicOnly, missing, last;

    explicit KeySet(const fs::path &folder)
        : first(folder / "first \u03ba ;$.qkf"), differentPassword(folder / "different-password.qkf"),
          publicOnly(folder / "public-only.pub"), missing(folder / "missing.qkf"),
          last(folder / "last key.qkf")
    {
    }

    std::vector<fs::path> selection() const { return {first, differentPassword, publicOnly, missing, last}; }
    // The three keys, in the order they are made.
    std::vector<fs::path> generated() const { return {first, last, differentPassword}; }
};

std::vector<fs::path> sourcePaths(const std::vector<AgentKeyLoadResult> &results)
{
    std::vector<fs::path> paths;
    for (const AgentKeyLoadResult &row : results)
        paths.push_back(row.source);
    return paths;
}

bool holdsIdentity(const ManagedAgent &agent, const std::string &id)
{
    return std::ranges::count(identityIds(agent), id) == 1;
}

Task<std::vector<std::string>> makeKeys(const ManagedAgent &agent, const KeySet &set)
{
    const std::vector<fs::path> keys = set.generated();
    const std::vector<std::string_view> passphrases{sharedPassphrase, sharedPassphrase, otherPassword};
    std::vector<std::string> bytes;
    for (std::size_t index = 0; index < keys.size(); ++index) {
        Task<> generating = generateDisposableKey(agent, keys[index], passphrases[index]);
        co_await generating;
        bytes.push_back(readKeyFiles({keys[index]}).front());
    }
    co_return bytes;
}

Task<> writePublicOnly(const ManagedAgent &agent, const KeySet &set)
{
    Task<std::string> reading = onWorkerThread(
        [quorlet = agent.quorlet(), source = set.first] { return KeyTool::publicKey(quorlet, source); });
    const std::string line = co_await reading;
    writeNewFile(set.publicOnly, line + "\n");
}

void refuseInvalidSelections(ManagedAgent &agent, const KeySet &set)
{
    const std::vector<std::vector<fs::path>> refused{
        {}, {set.first, set.first}, std::vector<fs::path>(ManagedAgent::mostSources + 1, set.first)};
    for (const std::vector<fs::path> &files : refused) {
        bool threw = false;
        try {
            agent.selectSources(files);
        } catch (const std::exception &) {
            threw = true;
        }
        require(threw && agent.sources() == set.selection(), selectionChanged);
    }
}

// After the set's load: two of five in order, the baseline kept, nothing left behind.
bool loadedMixedSet(const ManagedAgent &agent, const KeySet &set, const std::string &baseline)
{
    return !agent.busy() && !agent.loadingKeys() && agent.keyPassphrase().empty() &&
           agent.identities().size() == 3 && holdsIdentity(agent, baseline) &&
           sourcePaths(agent.loadResults()) == set.selection() &&
           loadedFlags(agent) == std::vector<bool>{true, false, false, false, true} &&
           messageSays(agent, "Loaded 2 of 5") && messageSays(agent, "120 seconds") &&
           holdsOnlySocket(*agent.directory());
}

Task<> loadMixedSet(ManagedAgent &agent, const KeySet &set)
{
    Task<std::vector<std::string>> making = makeKeys(agent, set);
    const std::vector<std::string> generatedBytes = co_await making;

    Task<kit::AgentIdentity> baselineLoad =
        loadOnlyKey(agent, set.differentPassword, otherPassword, baselineFailed);
    const std::string baseline = (co_await baselineLoad).id();

    Task<> publicOnly = writePublicOnly(agent, set);
    co_await publicOnly;
    agent.selectSources(set.selection());
    refuseInvalidSelections(agent, set);

    agent.setLifetime(setLifetime);
    Task<> loading = loadSelection(agent, sharedPassphrase);
    co_await loading;
    require(loadedMixedSet(agent, set, baseline), mixedLoadFailed + agent.message());
    require(readKeyFiles(set.generated()) == generatedBytes, sourceChanged);
    printLine(
        "PASS native shared-passphrase set loads both valid keys past wrong-passphrase/public-only/missing "
        "failures; existing identity and source bytes preserved, per-file results ordered, secrets and "
        "transient keys removed; invalid count/duplicate/empty selection preserves accepted set");
}

Task<> captureResults(AppModel &model, ManagedAgent &agent, const std::string &directory)
{
    kit::posix::createFolders(directory);
    for (const bool expanded : {false, true}) {
        agent.setShowLoadResults(expanded);
        Task<> pair = captureAppearancePair(agentWindow(model), directory,
                                            expanded ? "agent-key-set-expanded" : "agent-key-set-collapsed");
        co_await pair;
    }
}

Task<> refuseLifetime(ManagedAgent &agent)
{
    agent.setLifetimeText(refusedLifetimeText);
    const std::vector<kit::Uuid> before = loadResultIds(agent);
    Task<> loading = loadSelection(agent, sharedPassphrase);
    co_await loading;
    require(loadResultIds(agent) == before && agent.keyPassphrase().empty() && agent.identities().size() == 3,
            lifetimeReachedLoad);
}

Task<> stopLoadingAfterFirst(ManagedAgent &agent, const KeySet &set)
{
    agent.setLifetime(setLifetime);
    Task<> loading = loadSelectionWhileEditing(agent, sharedPassphrase, runNotObserved, [&agent] {
        // What the window's Stop Loading button does.
        if (agent.loadingKeys())
            agent.cancelLoading = true;
    });
    co_await loading;
    const std::vector<AgentKeyLoadResult> &rows = agent.loadResults();
    require(rows.size() == 1 && rows.front().source == set.first && rows.front().loaded &&
                messageSays(agent, "Stopped before remaining files") && agent.identities().size() == 3 &&
                agent.keyPassphrase().empty() && !agent.loadingKeys() && !agent.busy() &&
                holdsOnlySocket(*agent.directory()),
            stopLoadingFailed);
}

Task<> refuseLockedAndStopped(ManagedAgent &agent)
{
    agent.setLockPassword(lockPassword);
    agent.setLockConfirmation(common::asText(agent.lockPassword().view()));
    Task<> locking = agent.changeLock();
    co_await locking;
    const std::vector<kit::Uuid> before = loadResultIds(agent);
    Task<> lockedLoad = agent.addKey();
    co_await lockedLoad;
    require(agent.locked() && loadResultIds(agent) == before, lockedLoaded);

    const fs::path folder = *agent.directory();
    Task<> stopping = agent.stop();
    co_await stopping;
    Task<> stoppedLoad = agent.addKey();
    co_await stoppedLoad;
    require(!agent.running() && !onDisk(folder) && agent.keyPassphrase().empty(), stoppedRevived);
}

Task<> keySet(AppModel &model, std::string directory)
{
    ManagedAgent &agent = model.managedAgent();
    requirePrivateDataFolder(model, storageRefusal);
    model.showManagedAgent();
    Task<> starting = agent.start();
    co_await starting;
    requireRunningAgent(agent);
    const KeySet set(model.dataFolder());

    Task<> mixed = loadMixedSet(agent, set);
    co_await mixed;
    Task<> captured = captureResults(model, agent, directory);
    co_await captured;
    Task<> refused = refuseLifetime(agent);
    co_await refused;
    Task<> stopped = stopLoadingAfterFirst(agent, set);
    co_await stopped;
    Task<> inert = refuseLockedAndStopped(agent);
    co_await inert;
    printLine(
        "PASS invalid lifetime starts no loads; Stop Loading finishes current file and skips later files "
        "while retaining identities; locked/stopped actions never revive keys; owned tree removed");
    finishAgentSnapshots(model, directory);
}

} // namespace

Task<> agentKeySetSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> run = runAgentScenario(model, agentScenarioFailure, keySet(model, directory));
    co_await run;
}

} // namespace app::verification
