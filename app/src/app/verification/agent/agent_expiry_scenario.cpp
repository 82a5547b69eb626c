/*
 * The "agent-expiry" snapshot suite, with the real agent, guardian and key generator: a key
 * loaded for one second vanishes from the SSH Agent window through the 2 s identity monitor
 * alone, its selection going and the status line staying; the monitor pauses while the agent is
 * locked and while the window is closed or minimised, and comes back on unlock, reopen and
 * restore; an unchanged idle poll publishes nothing; Stop ends the monitor and the folder. The
 * window is captured light and dark with the expired-key message.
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

#include <QWidget>

#include <vector>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Fixture values of this scenario's own: the key's passphrase (10 bytes) and the lock password
// (15 bytes).
constexpr std::string_view fixturePassphrase = "exp-4Tn8wQ";
constexpr std::string_view lockPassword = "lock-9Fz2Lr6Hq1";

constexpr BoundedWait expiryWait{350, 20ms};
constexpr int oneSecondLoadAttempts = 3;
constexpr BoundedWait windowStateWait{100, 20ms};
// One period of the 2 s monitor and some.
constexpr auto idleObservation = 2300ms;

constexpr char retainedMessage[] = "Retain this action diagnostic across background refresh.";
constexpr char expiredMessage[] = "Expired key removed automatically. Refresh checks immediately.";

constexpr char noMonitor[] = "Open agent tool did not start its private monitor";
constexpr char expiryMissed[] =
    "Expiry did not refresh list/selection automatically or overwrote action state";
constexpr char lockedPolling[] = "Locked agent kept polling identities";
constexpr char unlockIdle[] = "Unlock did not resume open-tool monitoring";
constexpr char closePolling[] = "Closing tool failed to stop monitor or stopped the agent";
constexpr char reopenIdle[] = "Reopening tool did not resume empty identity monitoring";
constexpr char minimisePolling[] = "Minimize did not pause identity monitoring";
constexpr char restoreIdle[] = "Restore did not resume identity monitoring";
constexpr char idlePublished[] = "Unchanged background identity queries published idle UI updates";
constexpr char stopLeftovers[] = "Stop left monitor or private agent files behind";

bool minimised(const AppModel &model)
{
    const QWidget *window = agentWindow(model);
    return window && window->isMinimized();
}

// On a starved machine a one-second key can expire before the add's own relisting reads it: the
// add reports it loaded over an empty list, and only another add can show it expiring by itself.
Task<kit::AgentIdentity> loadOneSecondKey(ManagedAgent &agent, const fs::path &key)
{
    agent.setSource(key);
    agent.setAdditionalSources({});
    agent.setLifetimeChoice(kit::AgentKeyLifetime::custom);
    agent.setLifetimeText("1");
    for (int attempt = 1; attempt <= oneSecondLoadAttempts; ++attempt) {
        Task<> loading = loadSelection(agent, fixturePassphrase);
        co_await loading;
        const bool expiredUnlisted = agent.identities().empty() && loadedFlags(agent) == std::vector{true};
        if (!expiredUnlisted)
            break;
    }
    require(agent.identities().size() == 1, agent.message());
    co_return agent.identities().front();
}

Task<> expireOneSecondKey(AppModel &model, ManagedAgent &agent)
{
    const fs::path key = model.dataFolder() / "expiry-disposable.qkf";
    Task<> generating = generateDisposableKey(agent, key, fixturePassphrase);
    co_await generating;
    Task<kit::AgentIdentity> loading = loadOneSecondKey(agent, key);
    const kit::AgentIdentity identity = co_await loading;

    agent.setSelection(identity.id());
    agent.setMessage(retainedMessage);
    Task<bool> expired = waitBounded(expiryWait, [&] { return agent.identities().empty(); });
    co_await expired;
    require(agent.identities().empty() && !agent.selection() && agent.message() == retainedMessage &&
                agent.running() && !agent.busy(),
            expiryMissed);
    printLine("PASS real one-second agent identity expires and disappears without Refresh; selection clears "
              "and action diagnostic/running/busy state remain correct");
}

Task<> pauseAndResume(AppModel &model, ManagedAgent &agent)
{
    agent.setLockPassword(lockPassword);
    agent.setLockConfirmation(lockPassword);
    Task<> locking = agent.changeLock();
    co_await locking;
    require(agent.locked() && !agent.identityMonitorActive(), lockedPolling);
    agent.setLockPassword(lockPassword);
    Task<> unlocking = agent.changeLock();
    co_await unlocking;
    require(!agent.locked() && agent.identityMonitorActive(), unlockIdle);

    if (QWidget *window = agentWindow(model))
        window->close();
    require(!agent.identityMonitorActive() && agent.running(), closePolling);
    model.showManagedAgent();
    require(agent.identityMonitorActive() && agent.identities().empty(), reopenIdle);

    if (QWidget *window = agentWindow(model))
        window->showMinimized();
    Task<bool> minimising = waitBounded(windowStateWait, [&] { return minimised(model); });
    co_await minimising;
    require(minimised(model) && !agent.identityMonitorActive(), minimisePolling);
    if (QWidget *window = agentWindow(model))
        window->showNormal();
    Task<bool> restoring = waitBounded(windowStateWait, [&] { return !minimised(model); });
    co_await restoring;
    require(agent.identityMonitorActive(), restoreIdle);
}

Task<> observeIdle(ManagedAgent &agent)
{
    int publications = 0;
    const QMetaObject::Connection counting = QObject::connect(&agent, &ManagedAgent::objectWillChange, &agent,
                                                              [&publications] { ++publications; });
    Task<> idle = sleepFor(idleObservation);
    co_await idle;
    QObject::disconnect(counting);
    require(publications == 0, idlePublished);
    printLine(
        "PASS Lock/Unlock and native Close/reopen/minimize/restore pause/resume polling; unchanged idle "
        "query emits no UI publication");
}

Task<> identityExpiry(AppModel &model, std::string directory)
{
    ManagedAgent &agent = model.managedAgent();
    model.showManagedAgent();
    Task<> starting = agent.start();
    co_await starting;
    require(agent.running() && agent.identityMonitorActive() && agent.directory(), noMonitor);
    const fs::path folder = *agent.directory();

    Task<> expiring = expireOneSecondKey(model, agent);
    co_await expiring;
    Task<> pausing = pauseAndResume(model, agent);
    co_await pausing;
    Task<> idle = observeIdle(agent);
    co_await idle;

    agent.setMessage(expiredMessage);
    kit::posix::createFolders(directory);
    Task<> captured = captureAppearancePair(agentWindow(model), directory, "agent-expired");
    co_await captured;

    Task<> stopping = agent.stop();
    co_await stopping;
    require(!agent.identityMonitorActive() && !agent.running() && !onDisk(folder), stopLeftovers);
    printLine("PASS Stop cancels monitoring and removes private agent/socket");
    finishAgentSnapshots(model, directory);
}

} // namespace

Task<> agentExpirySnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> run = runAgentScenario(model, agentScenarioFailure, identityExpiry(model, directory));
    co_await run;
}

} // namespace app::verification
