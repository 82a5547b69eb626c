/*
 * The last phases of "agent-confirmation": a reload without confirmation signs at once; then
 * each of Remove, Lock and Stop, done while a signature waits at its sheet, refuses it and closes
 * the sheet; a restarted agent's pending signature is refused by the delegate's quit path, which
 * removes the agent's folder; the key files are as they were made.
 */
#include "app/agent/managed_agent.h"
#include "app/application/app_model.h"
#include "app/tasks/bounded_wait.h"
#include "app/verification/agent/agent_confirmation_frame.h"
#include "app/verification/agent/agent_fixture_files.h"
#include "app/verification/agent/agent_scenario_frame.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/window/sheets/prompt_sheet.h"

namespace app::verification {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A fixture secret that locks only the run's own agent (23 bytes).
constexpr std::string_view lockPassword = "Throwaway approve latch";
constexpr BoundedWait quitFolderWait{150, 20ms};

constexpr char policyKept[] = "Reload without confirmation did not replace policy";
constexpr char removeRetained[] = "Remove retained pending confirmation";
constexpr char lockRetained[] = "Lock retained pending confirmation";
constexpr char stopRetained[] = "Stop retained pending confirmation/helper";
constexpr char missingQuitRoot[] = "Missing Quit root";
constexpr char quitRefused[] = "Quit refused";
constexpr char quitRetained[] = "Quit retained pending confirmation";
constexpr char sourceChanged[] = "Confirmation changed source key";

// A withdrawal done while a signature waits at its sheet.
using Withdrawal = std::function<Task<>()>;

// The signature left at its sheet, the withdrawal, then whether the signature came through.
Task<bool> signedThrough(ConfirmationRun &run, Withdrawal withdraw)
{
    Task<std::string> pending = signMessage(run);
    Task<QPointer<PromptSheet>> prompt = confirmationPrompt(run.agent);
    co_await prompt;
    Task<> withdrawn = withdraw();
    co_await withdrawn;
    Task<bool> outcome = signingSucceeded(std::move(pending));
    co_return co_await outcome;
}

Task<> lockWith(ManagedAgent &agent, bool confirm)
{
    agent.setLockPassword(lockPassword);
    if (confirm)
        agent.setLockConfirmation(lockPassword);
    Task<> changing = agent.changeLock();
    co_await changing;
}

} // namespace

Task<> withdrawalPhase(ConfirmationRun &run)
{
    ManagedAgent &agent = run.agent;
    agent.setSource(run.first);
    agent.setConfirmEachUse(false);
    Task<> plain = loadSelection(agent, confirmationKeyPassphrase);
    co_await plain;
    Task<std::string> unasked = signMessage(run);
    co_await unasked;
    require(agent.identities().size() == 2 && !confirmationShown(agent), policyKept);

    agent.setConfirmEachUse(true);
    Task<> confirming = loadSelection(agent, confirmationKeyPassphrase);
    co_await confirming;
    Task<bool> removed = signedThrough(run, [&] {
        agent.setSelection(run.loaded->id());
        return agent.remove(false);
    });
    const bool removedSigned = co_await removed;
    require(!removedSigned && agent.identities().size() == 1 && !confirmationShown(agent), removeRetained);

    Task<> again = loadSelection(agent, confirmationKeyPassphrase);
    co_await again;
    Task<bool> locked = signedThrough(run, [&agent] { return lockWith(agent, true); });
    const bool lockedSigned = co_await locked;
    require(!lockedSigned && agent.locked() && !confirmationShown(agent), lockRetained);
    Task<> unlocking = lockWith(agent, false);
    co_await unlocking;

    Task<bool> stopped = signedThrough(run, [&agent] { return agent.stop(); });
    const bool stoppedSigned = co_await stopped;
    require(!stoppedSigned && !onDisk(run.agentFolder) && !agent.confirmation(), stopRetained);
    printLine(
        "PASS pending Remove, Lock and Stop deny signature, dismiss sheet and discard private bridge state");
}

Task<> quitPhase(ConfirmationRun &run)
{
    ManagedAgent &agent = run.agent;
    agent.setAllowKeysWithoutExpiry(true);
    agent.setLifetimeChoice(kit::AgentKeyLifetime::untilStop);
    Task<> starting = agent.start();
    co_await starting;
    agent.setSource(run.first);
    agent.setConfirmEachUse(true);
    Task<> loading = loadSelection(agent, confirmationKeyPassphrase);
    co_await loading;
    Task<std::string> pending = signMessage(run, agent.socketForConnection());
    Task<QPointer<PromptSheet>> prompt = confirmationPrompt(agent);
    co_await prompt;
    require(agent.directory().has_value(), missingQuitRoot);
    const fs::path quitRoot = *agent.directory();

    require(quitsWithoutAsking(run.model), quitRefused);
    Task<bool> outcome = signingSucceeded(std::move(pending));
    const bool signedAnyway = co_await outcome;
    Task<bool> gone = waitBounded(quitFolderWait, [&quitRoot] { return !onDisk(quitRoot); });
    co_await gone;
    require(!signedAnyway && !onDisk(quitRoot) && !agent.confirmation(), quitRetained);
    require(readKeyFiles({run.first, run.second}) == run.generatedBytes, sourceChanged);
    printLine(
        "PASS reload without confirmation restores no-prompt signing; pending Quit denies/dismisses/cleans "
        "owned tree; all source bytes preserved");
}

} // namespace app::verification
