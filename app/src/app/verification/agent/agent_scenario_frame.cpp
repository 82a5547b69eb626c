/*
 * The agent scenarios' frame (agent_scenario_frame.h).
 */
#include "app/verification/agent/agent_scenario_frame.h"

#include "app/agent/managed_agent.h"
#include "app/agent/managed_agent_controller.h"
#include "app/application/app_delegate.h"
#include "app/application/app_model.h"
#include "app/keys/key_tool.h"
#include "app/tasks/bounded_wait.h"
#include "app/tasks/task_sleeps.h"
#include "app/tasks/worker_call.h"
#include "app/verification/agent/key_tool_steps.h"
#include "app/verification/core/private_path.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/snapshot_passes.h"

#include "kit/base/profile_error.h"

#include <QCoreApplication>

#include <system_error>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait expiryWait{150, 20ms};
// Zero-length sleeps: each is one yield to the event loop.
constexpr BoundedWait loadingWait{10'000, 0ms};

Task<> sleepThenRefresh(ManagedAgent &agent, std::chrono::milliseconds step)
{
    Task<> sleeping = sleepFor(step);
    co_await sleeping;
    Task<> refreshing = agent.refresh();
    co_await refreshing;
}

} // namespace

void failAgentScenario(AppModel &model, FailurePath path, std::string_view description)
{
    if (path.shutsDownAgent)
        model.managedAgent().shutdown();
    if (path.stopsSessions)
        failSnapshotScenario(model, description);
    printLine("FAIL " + std::string(description));
    endRun(1);
}

Task<> runAgentScenario(AppModel &model, FailurePath path, Task<> scenario)
{
    try {
        co_await scenario;
    } catch (const std::exception &error) {
        failAgentScenario(model, path, AppModel::errorDescription(error));
    }
}

bool launchedWith(const char *argument)
{
    return QCoreApplication::arguments().contains(QLatin1String(argument));
}

bool onDisk(const std::filesystem::path &path)
{
    std::error_code ignored;
    return std::filesystem::symlink_status(path, ignored).type() != std::filesystem::file_type::not_found;
}

QWidget *agentWindow(const AppModel &model)
{
    const ManagedAgentController *controller = model.agentController();
    return controller ? &controller->window() : nullptr;
}

void requirePrivateDataFolder(const AppModel &model, std::string_view refusal)
{
    require(isPrivateDataFolder(model.dataFolder()), refusal);
}

Task<> runGuardedMode(AppModel &model, std::string_view refusal, AgentScenarioMode layout,
                      AgentScenarioMode full, std::string directory)
{
    requirePrivateDataFolder(model, refusal);
    Task<> run = (launchedWith("--layout") ? layout : full)(model, std::move(directory));
    co_await run;
}

void requireRunningAgent(const ManagedAgent &agent)
{
    require(agent.running() && agent.directory() && agent.guardianRunning(), agent.message());
}

Task<> generateDisposableKey(const ManagedAgent &agent, std::filesystem::path destination,
                             std::string_view passphrase, std::optional<std::string> comment)
{
    Task<std::string> generated =
        onWorkerThread([quorlet = agent.quorlet(), destination = std::move(destination),
                        passphrase = std::string(passphrase), comment = std::move(comment)] {
            return KeyTool::generate(quorlet, kit::KeyAlgorithm::ed25519, passphrase, destination, comment,
                                     kit::QKFVersion::current, unusedRsaBits);
        });
    co_await generated;
}

Task<kit::AgentIdentity> loadOnlyKey(ManagedAgent &agent, std::filesystem::path key,
                                     std::string_view passphrase, std::string_view failure)
{
    agent.setSource(std::move(key));
    agent.setAdditionalSources({});
    Task<> loading = loadSelection(agent, passphrase);
    co_await loading;
    require(agent.identities().size() == 1, failure.empty() ? std::string_view(agent.message()) : failure);
    co_return agent.identities().front();
}

Task<> loadSelection(ManagedAgent &agent, std::string_view passphrase)
{
    agent.setKeyPassphrase(passphrase);
    Task<> loading = agent.addKey();
    co_await loading;
}

Task<bool> waitForExpiry(ManagedAgent &agent)
{
    Task<bool> expired = waitBounded(
        expiryWait, [&agent] { return agent.identities().empty(); },
        [&agent](std::chrono::milliseconds step) { return sleepThenRefresh(agent, step); });
    co_return co_await expired;
}

Task<> oneSecondReloadExpires(ManagedAgent &agent, std::string_view passphrase, kit::AgentKeyLifetime later,
                              std::string_view notExpired)
{
    agent.setLifetime(1);
    Task<> reloading = loadSelection(agent, passphrase);
    co_await reloading;
    agent.setLifetimeChoice(later);
    Task<bool> waiting = waitForExpiry(agent);
    const bool expired = co_await waiting;
    require(expired, notExpired);
}

Task<> awaitLoadingBegun(const ManagedAgent &agent, std::string_view neverLoading)
{
    Task<bool> begun = waitBounded(loadingWait, [&agent] { return agent.loadingKeys(); });
    require(co_await begun, neverLoading);
}

Task<> loadSelectionWhileEditing(ManagedAgent &agent, std::string_view passphrase,
                                 std::string_view neverLoading, std::function<void()> edit)
{
    agent.setKeyPassphrase(passphrase);
    Task<> load = startNow([&agent] { return agent.addKey(); });
    Task<> begun = awaitLoadingBegun(agent, neverLoading);
    co_await begun;
    edit();
    co_await load;
}

bool loadedBothFiles(const ManagedAgent &agent)
{
    return agent.identities().size() == 2 && loadedFlags(agent) == std::vector<bool>{true, true} &&
           agent.keyPassphrase().empty();
}

bool messageSays(const ManagedAgent &agent, std::string_view text)
{
    return agent.message().find(text) != std::string::npos;
}

std::vector<std::string> identityIds(const ManagedAgent &agent)
{
    std::vector<std::string> ids;
    for (const kit::AgentIdentity &identity : agent.identities())
        ids.push_back(identity.id());
    return ids;
}

std::vector<bool> loadedFlags(const ManagedAgent &agent)
{
    std::vector<bool> flags;
    for (const AgentKeyLoadResult &row : agent.loadResults())
        flags.push_back(row.loaded);
    return flags;
}

std::vector<kit::Uuid> loadResultIds(const ManagedAgent &agent)
{
    std::vector<kit::Uuid> ids;
    for (const AgentKeyLoadResult &row : agent.loadResults())
        ids.push_back(row.id);
    return ids;
}

bool quitsWithoutAsking(AppModel &model)
{
    AppDelegate delegate;
    delegate.model = &model;
    bool terminated = false;
    bool asked = false;
    delegate.terminate = [&terminated] { terminated = true; };
    delegate.confirmQuit = [&asked](int, std::function<void(bool)>) { asked = true; };
    delegate.requestQuit();
    return terminated && !asked;
}

void finishAgentSnapshots(AppModel &model, const std::string &directory)
{
    model.disconnectAll();
    finishSnapshots("SNAPSHOT done " + directory);
}

} // namespace app::verification
