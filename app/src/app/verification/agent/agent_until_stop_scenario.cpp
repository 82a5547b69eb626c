/*
 * The "agent-until-stop" snapshot suite, with the real agent, guardian, ssh-add, key generator
 * and the system's ssh-keygen: a key without expiry is refused by an agent started without the
 * opt-in, which turning it on while the agent runs does not change; after a restart with it, a
 * one-second key reloaded until stop outlives its second and signs with its file moved away, the
 * signature verified without the agent. Then a timed reload still expires, a batch keeps the
 * untimed policy it started with, Remove denies signing, a locked agent stops, the key files stay
 * as made, and the application's quit path discards a third agent and its folder. The window is
 * captured refused and allowed, light and dark; "--layout" captures four preview states.
 */
#include "app/agent/managed_agent.h"
#include "app/application/app_model.h"
#include "app/tasks/bounded_wait.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/agent/agent_fixture_files.h"
#include "app/verification/agent/agent_scenario_frame.h"
#include "app/verification/agent/fixture_signatures.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"

#include "kit/files/posix_file.h"

#include <algorithm>
#include <array>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using kit::AgentKeyLifetime;

// Fixture secrets of this scenario's own, protecting only the disposable keys it makes in the
// run's folder: the keys' passphrase (23 characters, 24 UTF-8 bytes, the last non-ASCII) and
// the lock password (15 bytes).
constexpr std::string_view fixturePassphrase = "Quiet keys until stop \u00e9";
constexpr std::string_view lockPassword = "lock-3Vn8Pq2Wz5";

constexpr char signedText[] = "Private until-stop signature \u03c0\n";
// Outlasts a one-second lifetime.
constexpr auto pastFirstExpiry = 2200ms;
constexpr BoundedWait quitFolderWait{150, 20ms};

constexpr char storageRefusal[] = "Until-stop check requires private storage";
constexpr char defaultsChanged[] = "Startup defaults changed";
constexpr char defaultLifetimeChanged[] = "Default native lifetime changed";
constexpr char policyBypassed[] = "Untimed load bypassed ordinary guardian policy";
constexpr char policyMutable[] = "Running startup policy was mutable";
constexpr char defaultLeftovers[] = "Default agent did not clean up";
constexpr char optInLost[] = "Explicit opt-in did not reach guardian";
constexpr char reloadDuplicated[] = "Until-stop reload duplicated or lost identity";
constexpr char timedNotExpired[] = "Until-stop-to-timed reload did not expire";
constexpr char batchNeverStarted[] = "Untimed batch never started";
constexpr char batchPolicyLost[] = "Batch did not capture untimed policy";
constexpr char removalFailed[] = "Untimed identity removal failed";
constexpr char removedStillSigned[] = "Removed untimed identity still signed";
constexpr char stopRetained[] = "Stop retained opted-in agent state";
constexpr char sourceChanged[] = "Until-stop work changed source";
constexpr char quitFixtureFailed[] = "Quit fixture could not load untimed identity";
constexpr char quitRefused[] = "Quit unexpectedly refused";
constexpr char quitRetained[] = "Quit retained untimed agent";

// One state of the layout mode: the preview it shows and the lifetime picked over it.
struct PreviewState {
    const char *name;
    const char *preview;
    bool allowUntilStop;
    bool expandedResults;
    AgentKeyLifetime choice;
};

constexpr std::array<PreviewState, 4> previewStates{{
    {"refused", "running", false, false, AgentKeyLifetime::untilStop},
    {"allowed", "running", true, false, AgentKeyLifetime::untilStop},
    {"expanded", "running", true, true, AgentKeyLifetime::untilStop},
    {"startup", "stopped", true, false, AgentKeyLifetime::oneHour},
}};

// What the two halves of the full run hand on.
struct UntilStopRun {
    fs::path dataFolder;
    fs::path first, second;
    std::vector<std::string> generatedBytes;
    fs::path secondFolder;
    fs::path socket;
    std::optional<kit::AgentIdentity> loaded; // from the one-second load on
    fs::path signer;
};

Task<> captureUntilStop(AppModel &model, const std::string &directory, std::string_view state)
{
    kit::posix::createFolders(directory);
    Task<> pair =
        captureAppearancePair(agentWindow(model), directory, "agent-until-stop-" + std::string(state));
    co_await pair;
}

Task<> layoutOnly(AppModel &model, std::string directory)
{
    ManagedAgent &agent = model.managedAgent();
    for (const PreviewState &state : previewStates) {
        agent.preparePreview(state.preview, state.allowUntilStop, state.expandedResults);
        model.showManagedAgent();
        agent.setLifetimeChoice(state.choice);
        Task<> captured = captureUntilStop(model, directory, state.name);
        co_await captured;
    }
    finishAgentSnapshots(model, directory);
}

// The run's text signed with the loaded key through the opted-in agent.
Task<std::string> signWithLoadedKey(const UntilStopRun &run)
{
    return signThroughAgent(run.signer, signedText, run.socket);
}

// The default policy holds, and a running agent cannot be upgraded to it.
Task<> refuseWithoutOptIn(AppModel &model, UntilStopRun &run, const std::string &directory)
{
    ManagedAgent &agent = model.managedAgent();
    require(!agent.allowKeysWithoutExpiry() && agent.lifetimeChoice() == AgentKeyLifetime::oneHour,
            defaultsChanged);
    model.showManagedAgent();
    Task<> starting = agent.start();
    co_await starting;
    requireRunningAgent(agent);
    require(!agent.allowsKeysUntilStop(), agent.message());
    const fs::path firstFolder = *agent.directory();

    const std::vector<fs::path> keys{run.first, run.second};
    for (const fs::path &key : keys) {
        Task<> generating = generateDisposableKey(agent, key, fixturePassphrase);
        co_await generating;
    }
    run.generatedBytes = readKeyFiles(keys);

    Task<kit::AgentIdentity> loading =
        loadOnlyKey(agent, run.first, fixturePassphrase, defaultLifetimeChanged);
    co_await loading;
    require(messageSays(agent, "3600 seconds"), defaultLifetimeChanged);
    const std::vector<kit::AgentIdentity> before = agent.identities();

    agent.setLifetimeChoice(AgentKeyLifetime::untilStop);
    Task<> untimed = loadSelection(agent, fixturePassphrase);
    co_await untimed;
    require(agent.identities() == before && messageSays(agent, "Stop Agent") && agent.keyPassphrase().empty(),
            policyBypassed);
    Task<> refused = captureUntilStop(model, directory, "refused");
    co_await refused;

    agent.setAllowKeysWithoutExpiry(true);
    Task<> upgraded = loadSelection(agent, fixturePassphrase);
    co_await upgraded;
    require(!agent.allowsKeysUntilStop() && agent.identities() == before &&
                messageSays(agent, "requires timed keys"),
            policyMutable);
    Task<> stopping = agent.stop();
    co_await stopping;
    require(!onDisk(firstFolder), defaultLeftovers);
    printLine(
        "PASS native and guardian default policy retained; until-stop refusal preserves identity/secrets; "
        "startup edits cannot upgrade a running agent");
}

// Opted in: a one-second key reloaded until stop signs after its second, its file moved away.
Task<> signAfterFirstExpiry(AppModel &model, UntilStopRun &run)
{
    ManagedAgent &agent = model.managedAgent();
    Task<> starting = agent.start();
    co_await starting;
    require(agent.allowsKeysUntilStop() && agent.directory(), optInLost);
    run.secondFolder = *agent.directory();
    run.socket = agent.socketForConnection();

    agent.setLifetime(1);
    Task<> timed = loadSelection(agent, fixturePassphrase);
    co_await timed;
    require(agent.identities().size() == 1, agent.message());
    run.loaded = agent.identities().front();
    agent.setLifetimeChoice(AgentKeyLifetime::untilStop);
    Task<> untimed = loadSelection(agent, fixturePassphrase);
    co_await untimed;
    require(agent.identities() == std::vector<kit::AgentIdentity>{*run.loaded} &&
                messageSays(agent, "until this agent stops"),
            reloadDuplicated);

    const fs::path unavailable = run.dataFolder / "source-unavailable.qkf";
    const fs::path allowed = run.dataFolder / "allowed";
    const fs::path signature = run.dataFolder / "message.sig";
    moveWithoutReplacing(run.first, unavailable);
    writeSignerFiles(run.loaded->authorizedKey(), run.signer, allowed);
    Task<> waiting = sleepFor(pastFirstExpiry);
    co_await waiting;
    Task<std::string> signing = signWithLoadedKey(run);
    writeNewFile(signature, co_await signing);
    Task<std::string> verifying = verifyWithoutAgent(allowed, signature, signedText);
    co_await verifying;
    moveWithoutReplacing(unavailable, run.first);
    printLine(
        "PASS timed-to-until-stop reload survives prior expiry and independently signs/verifies with source "
        "path unavailable");
}

Task<> timedReloadExpires(ManagedAgent &agent)
{
    Task<> expired =
        oneSecondReloadExpires(agent, fixturePassphrase, AgentKeyLifetime::untilStop, timedNotExpired);
    co_await expired;
    printLine(
        "PASS explicit timed constraint still expires under opted-in guardian; later choice alone does not "
        "extend it");
}

// Both keys until stop, though the lifetime says one second before the batch is done.
Task<> batchKeepsUntimedPolicy(AppModel &model, const UntilStopRun &run, const std::string &directory)
{
    ManagedAgent &agent = model.managedAgent();
    agent.selectSources({run.first, run.second});
    Task<> batch = loadSelectionWhileEditing(agent, fixturePassphrase, batchNeverStarted,
                                             [&agent] { agent.setLifetime(1); });
    co_await batch;
    Task<> waiting = sleepFor(pastFirstExpiry);
    co_await waiting;
    Task<> refreshing = agent.refresh();
    co_await refreshing;
    require(loadedBothFiles(agent), batchPolicyLost);
    agent.setLifetimeChoice(AgentKeyLifetime::untilStop);
    Task<> allowed = captureUntilStop(model, directory, "allowed");
    co_await allowed;
}

Task<> removeLockAndStop(ManagedAgent &agent, const UntilStopRun &run)
{
    agent.setSelection(run.loaded->id());
    Task<> removing = agent.remove(false);
    co_await removing;
    require(agent.identities().size() == 1 && std::ranges::count(agent.identities(), *run.loaded) == 0,
            removalFailed);
    Task<bool> signing = signingSucceeded(signWithLoadedKey(run));
    require(!co_await signing, removedStillSigned);

    agent.setLockPassword(lockPassword);
    agent.setLockConfirmation(lockPassword);
    Task<> locking = agent.changeLock();
    co_await locking;
    require(agent.locked(), agent.message());
    Task<> stopping = agent.stop();
    co_await stopping;
    require(!onDisk(run.secondFolder) && !agent.allowsKeysUntilStop(), stopRetained);
    require(readKeyFiles({run.first, run.second}) == run.generatedBytes, sourceChanged);
    printLine(
        "PASS captured untimed batch survives edited one-second draft; Remove denies signing; locked Stop "
        "removes agent/tree and preserves source bytes");
}

Task<> quitDiscardsAgent(AppModel &model, const UntilStopRun &run)
{
    ManagedAgent &agent = model.managedAgent();
    Task<> starting = agent.start();
    co_await starting;
    agent.setLifetimeChoice(AgentKeyLifetime::untilStop);
    Task<kit::AgentIdentity> loading = loadOnlyKey(agent, run.first, fixturePassphrase, quitFixtureFailed);
    co_await loading;
    require(agent.directory().has_value(), quitFixtureFailed);
    const fs::path thirdFolder = *agent.directory();

    require(quitsWithoutAsking(model), quitRefused);
    Task<bool> removed = waitBounded(quitFolderWait, [&thirdFolder] { return !onDisk(thirdFolder); });
    co_await removed;
    require(!agent.running() && !onDisk(thirdFolder), quitRetained);
    printLine("PASS actual Quit delegate discards loaded until-stop identity and owned socket/tree");
}

Task<> fullRun(AppModel &model, std::string directory)
{
    UntilStopRun run;
    run.dataFolder = model.dataFolder();
    run.first = run.dataFolder / "first.qkf";
    run.second = run.dataFolder / "second.qkf";
    run.signer = run.dataFolder / "signer.pub";

    Task<> refused = refuseWithoutOptIn(model, run, directory);
    co_await refused;
    Task<> signedAfterExpiry = signAfterFirstExpiry(model, run);
    co_await signedAfterExpiry;
    Task<> expired = timedReloadExpires(model.managedAgent());
    co_await expired;
    Task<> batch = batchKeepsUntimedPolicy(model, run, directory);
    co_await batch;
    Task<> stopped = removeLockAndStop(model.managedAgent(), run);
    co_await stopped;
    Task<> quit = quitDiscardsAgent(model, run);
    co_await quit;
    finishAgentSnapshots(model, directory);
}

} // namespace

Task<> agentUntilStopSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> run = runAgentScenario(model, agentScenarioFailure,
                                  runGuardedMode(model, storageRefusal, layoutOnly, fullRun, directory));
    co_await run;
}

} // namespace app::verification
