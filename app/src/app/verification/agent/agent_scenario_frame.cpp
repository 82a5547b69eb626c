/*
 * The agent scenarios' frame (agent_scenario_frame.h).
 */
#include "app/verification/agent/agent_scenario_frame.h"

#include "app/agent/managed_agent.h"
#include "app/agent/managed_agent_controller.h"
#include "app/application/app_model.h"
#include "app/keys/key_tool.h"
#include "app/tasks/worker_call.h"
#include "app/verification/core/private_path.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/snapshot_passes.h"

#include "kit/base/profile_error.h"

#include <system_error>

namespace app::verification {

namespace {

// Unused by Ed25519, which the disposable keys are; the generator's call takes a size anyway.
constexpr int unusedRsaBits = 4096;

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

void requireRunningAgent(const ManagedAgent &agent)
{
    require(agent.running() && agent.directory() && agent.guardianRunning(), agent.message());
}

Task<> generateDisposableKey(const ManagedAgent &agent, std::filesystem::path destination,
                             std::string_view passphrase)
{
    Task<std::string> generated =
        onWorkerThread([quorlet = agent.quorlet(), destination = std::move(destination),
                        passphrase = std::string(passphrase)] {
            return KeyTool::generate(quorlet, kit::KeyAlgorithm::ed25519, passphrase, destination,
                                     std::nullopt, kit::QKFVersion::current, unusedRsaBits);
        });
    co_await generated;
}

Task<kit::AgentIdentity> loadOnlyKey(ManagedAgent &agent, std::filesystem::path key,
                                     std::string_view passphrase)
{
    agent.setSource(std::move(key));
    agent.setAdditionalSources({});
    agent.setKeyPassphrase(passphrase);
    Task<> loading = agent.addKey();
    co_await loading;
    require(agent.identities().size() == 1, agent.message());
    co_return agent.identities().front();
}

void finishAgentSnapshots(AppModel &model, const std::string &directory)
{
    model.disconnectAll();
    finishSnapshots("SNAPSHOT done " + directory);
}

} // namespace app::verification
