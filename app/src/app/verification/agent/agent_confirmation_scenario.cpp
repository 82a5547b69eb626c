/*
 * The "agent-confirmation" snapshot suite's entry, with the real agent, guardian, key generator
 * and the system's ssh-keygen: private storage and the agent's defaults checked before anything
 * shows, the agent started, then either the special-files mode (a named pipe and a hard link
 * planted as requests, each refused with "0" without a sheet, the linked file left alone) or
 * the two throw-away keys made and the phases run in order; "--remaining" goes from the first
 * loads straight to the forwarded confirmation.
 */
#include "app/agent/managed_agent.h"
#include "app/application/app_model.h"
#include "app/verification/agent/agent_confirmation_frame.h"
#include "app/verification/agent/agent_fixture_files.h"
#include "app/verification/agent/agent_scenario_frame.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/suite_entries.h"

#include "kit/base/profile_error.h"

#include <array>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace app::verification {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view sentinelBytes = "PRIVATE_DO_NOT_DISPLAY";
// A generated key's comment the agent must not show as it is.
constexpr std::size_t longCommentLength = 1024;

constexpr char storageRefusal[] = "Confirmation requires private storage";
constexpr char defaultsChanged[] = "Agent defaults changed";
constexpr char notRefused[] = "Special request did not refuse";
constexpr char sentinelChanged[] = "Special request changed private sentinel";
constexpr char survivedStop[] = "Special fixture agent survived Stop";

// A planted request: its hexadecimal letter and how it is made.
struct SpecialRequest {
    char letter;
    int (*plant)(const fs::path &request, const fs::path &sentinel);
    const char *failure;
};

int plantFifo(const fs::path &request, const fs::path &) { return ::mkfifo(request.c_str(), 0600); }
int plantHardLink(const fs::path &request, const fs::path &sentinel)
{
    return ::link(sentinel.c_str(), request.c_str());
}

constexpr std::array<SpecialRequest, 2> specialRequests{{
    {'b', plantFifo, "FIFO fixture failed"},
    {'c', plantHardLink, "Hardlink fixture failed"},
}};

fs::path requestNamed(const fs::path &agentFolder, char letter)
{
    return agentFolder / ("confirm-" + std::string(32, letter) + ".request");
}

Task<> specialFiles(ConfirmationRun &run)
{
    const fs::path sentinel = run.dataFolder / "private-sentinel";
    replaceFile(sentinel, sentinelBytes);
    for (const SpecialRequest &special : specialRequests) {
        const fs::path request = requestNamed(run.agentFolder, special.letter);
        require(special.plant(request, sentinel) == 0, special.failure);
        Task<> refused = requireRefusedUnseen(run.agent, request, notRefused);
        co_await refused;
        fs::remove(request);
        fs::remove(replyOf(request));
    }
    require(readKeyFiles({sentinel}).front() == sentinelBytes, sentinelChanged);
    Task<> stopping = run.agent.stop();
    co_await stopping;
    require(!onDisk(run.agentFolder), survivedStop);
    printLine("PASS native FIFO and hardlinked requests deny without blocking, displaying private content or "
              "changing targets; owned agent cleaned");
    finishAgentSnapshots(run.model, run.directory);
}

Task<> makeFixtureKeys(const ConfirmationRun &run)
{
    const std::string comment(longCommentLength, 'x');
    const std::array<fs::path, 2> keys{run.first, run.second};
    for (const fs::path &key : keys) {
        Task<> generating = generateDisposableKey(run.agent, key, confirmationKeyPassphrase, comment);
        co_await generating;
    }
}

Task<> confirmationScenario(AppModel &model, std::string directory)
{
    requirePrivateDataFolder(model, storageRefusal);
    ManagedAgent &agent = model.managedAgent();
    require(!agent.confirmEachUse() && agent.lifetimeChoice() == kit::AgentKeyLifetime::oneHour &&
                !agent.allowKeysWithoutExpiry(),
            defaultsChanged);
    model.showManagedAgent();
    Task<> starting = agent.start();
    co_await starting;
    requireRunningAgent(agent);

    const fs::path dataFolder = model.dataFolder();
    ConfirmationRun run{model,
                        agent,
                        std::move(directory),
                        dataFolder,
                        *agent.directory(),
                        agent.socketForConnection(),
                        dataFolder / "confirm-first.qkf",
                        dataFolder / "confirm-second.qkf"};
    if (launchedWith("--special-files")) {
        Task<> special = specialFiles(run);
        co_await special;
    }
    Task<> keys = makeFixtureKeys(run);
    co_await keys;
    const bool remaining = launchedWith("--remaining");
    Task<> signing = signingPhase(run, remaining);
    co_await signing;
    if (!remaining) {
        Task<> unsafe = unsafeRequestsPhase(run);
        co_await unsafe;
        Task<> batch = batchPhase(run);
        co_await batch;
    }
    Task<> forwarded = forwardedPhase(run, remaining);
    co_await forwarded;
    Task<> withdrawn = withdrawalPhase(run);
    co_await withdrawn;
    Task<> quit = quitPhase(run);
    co_await quit;
    finishAgentSnapshots(model, run.directory);
}

} // namespace

Task<> agentConfirmationSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> run = runConfirmationScenario(model, confirmationScenario(model, directory));
    co_await run;
}

} // namespace app::verification
