/*
 * The "agent-exit" snapshot suite: the private agent with one disposable key, a selection and
 * filled secret fields loses its guardian to a SIGTERM the scenario sends, and clears all of it
 * by itself, folder included, while a connection that asks for it is refused rather than handed
 * another agent; then a fresh agent starts empty in a new folder, Stop keeps its own message, and
 * a late end report of the stopped guardian leaves the replacement alone. The SSH Agent window is
 * captured after the exit and after the restart, light and dark.
 */
#include "app/agent/managed_agent.h"
#include "app/application/app_model.h"
#include "app/tasks/bounded_wait.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/agent/agent_scenario_frame.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"

#include "kit/files/posix_file.h"
#include "kit/records/connection_profile.h"

#include <csignal>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Fixture values of this scenario's own: the key's passphrase (10 characters) and the marker
// written into the three secret fields before the guardian goes (13 characters).
constexpr std::string_view fixturePassphrase = "exit-8Qv2m";
constexpr std::string_view clearingMarker = "clear-me-7Rk3";

constexpr BoundedWait exitWait{200, 20ms};
constexpr auto lateCallbackPause = 100ms;

constexpr char storageRefusal[] = "Agent exit verification requires private storage";
constexpr char signalRefusal[] = "Unable to terminate owned disposable guardian";
constexpr char staleState[] = "Unexpected agent exit left stale state, secrets or owned files";
constexpr char silentFallback[] = "Exited managed agent silently fell back";
constexpr char freshNotEmpty[] = "Fresh agent did not start empty after unexpected exit";
constexpr char stopMislabeled[] = "Expected Stop was mislabeled as unexpected";
constexpr char replacementChanged[] = "Old termination callback changed replacement agent";

// Everything the agent must have let go of by itself once its guardian ended.
bool clearedAfterExit(const ManagedAgent &agent, const fs::path &oldFolder)
{
    return !agent.running() && !agent.locked() && !agent.busy() && !agent.guardianRunning() &&
           !agent.directory() && !agent.socket() && agent.identities().empty() && !agent.selection() &&
           agent.keyPassphrase().empty() && agent.lockPassword().empty() &&
           agent.lockConfirmation().empty() &&
           agent.message().find("stopped unexpectedly") != std::string::npos && !onDisk(oldFolder);
}

// Unsaved, never resolvable, and asking for the private agent.
kit::ConnectionProfile probeProfile()
{
    kit::ConnectionProfile probe("", kit::ConnectionKind::ssh, "agent-exit-probe.invalid", std::nullopt, "",
                                 "", 9600);
    kit::ConnectionOptions options = probe.connectionOptions();
    options.agentSource = kit::AgentSource::tidewell;
    probe.setConnectionOptions(options);
    return probe;
}

bool socketRefused(const AppModel &model)
{
    try {
        model.agentSocket(probeProfile(), true);
    } catch (const std::exception &) {
        return true;
    }
    return false;
}

Task<> unexpectedExit(AppModel &model, std::string directory)
{
    ManagedAgent &agent = model.managedAgent();
    requirePrivateDataFolder(model, storageRefusal);
    Task<> starting = agent.start();
    co_await starting;
    requireRunningAgent(agent);
    const pid_t guardian = agent.guardianPid();
    const fs::path oldFolder = *agent.directory();

    const fs::path key = model.dataFolder() / "exit-disposable.qkf";
    Task<> generating = generateDisposableKey(agent, key, fixturePassphrase);
    co_await generating;
    Task<kit::AgentIdentity> loading = loadOnlyKey(agent, key, fixturePassphrase);
    const kit::AgentIdentity identity = co_await loading;
    agent.setSelection(identity.id());
    agent.setKeyPassphrase(clearingMarker);
    agent.setLockPassword(clearingMarker);
    agent.setLockConfirmation(clearingMarker);

    require(::kill(guardian, SIGTERM) == 0, signalRefusal);
    Task<bool> exited = waitBounded(exitWait, [&] { return !agent.running() && !onDisk(oldFolder); });
    co_await exited;
    require(clearedAfterExit(agent, oldFolder), staleState);
    require(socketRefused(model), silentFallback);
    printLine("PASS owned guardian exit automatically clears running/identities/selection/secrets/socket "
              "state without Refresh; private cleanup and fail-closed source pass");

    model.showManagedAgent();
    kit::posix::createFolders(directory);
    Task<> exitedPair = captureAppearancePair(agentWindow(model), directory, "agent-exited");
    co_await exitedPair;

    Task<> fresh = agent.start();
    co_await fresh;
    require(agent.running() && agent.identities().empty() && agent.directory() &&
                *agent.directory() != oldFolder,
            freshNotEmpty);
    agent.socketForConnection();
    const fs::path freshFolder = *agent.directory();
    Task<> stopping = agent.stop();
    co_await stopping;
    require(!agent.running() && !onDisk(freshFolder) && agent.message().starts_with("Agent stopped."),
            stopMislabeled);

    Task<> replacement = agent.start();
    co_await replacement;
    Task<> late = sleepFor(lateCallbackPause);
    co_await late;
    require(agent.running() && agent.message().starts_with("Agent running.") && agent.identities().empty(),
            replacementChanged);
    printLine(
        "PASS fresh agent starts empty; expected Stop retains its message; late old-process callbacks do "
        "not reset replacement agent");
    Task<> restartedPair = captureAppearancePair(agentWindow(model), directory, "agent-restarted");
    co_await restartedPair;

    Task<> ending = agent.stop();
    co_await ending;
    finishAgentSnapshots(model, directory);
}

} // namespace

Task<> agentExitSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> run = runAgentScenario(model, agentScenarioFailure, unexpectedExit(model, directory));
    co_await run;
}

} // namespace app::verification
