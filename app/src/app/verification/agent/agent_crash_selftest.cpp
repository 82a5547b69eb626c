/*
 * The "agent-crash" self-test: the state an application crash must not leave behind, handed to
 * the outside driver. The private agent runs with one fresh key (without expiry with
 * "--until-stop"; with "--confirmation" confirmed per signature, one ssh-keygen signing request
 * left waiting at the sheet), a stale key work folder is planted in the agent's folder, the
 * ready file names the application, its guardian, the folder and the socket, and the run waits
 * to be killed. What follows the kill is the guardian's work and the driver's judgement.
 */
#include "app/agent/agent_confirmation.h"
#include "app/agent/managed_agent.h"
#include "app/application/app_model.h"
#include "app/tasks/bounded_wait.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/agent/agent_fixture_files.h"
#include "app/verification/agent/agent_scenario_frame.h"
#include "app/verification/agent/crash_ready_path.h"
#include "app/verification/agent/curve_signature.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/suite_entries.h"

#include "kit/base/json_coding.h"
#include "kit/base/profile_error.h"
#include "kit/files/posix_file.h"
#include "kit/files/private_session_file.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr char readyVariable[] = "APP_AGENT_CRASH_READY";
constexpr char readyLine[] = "READY private agent crash fixture";
// The key's passphrase (10 characters), this scenario's own.
constexpr std::string_view fixturePassphrase = "crash-3Jw7";
constexpr std::string_view pendingMessage = "Disposable pending crash";
constexpr std::string_view residue = "DISPOSABLE_CRASH_RESIDUE";

constexpr BoundedWait sheetWait{400, 20ms};
constexpr int killWaitRounds = 1000;
constexpr auto killWaitStep = 20ms;

constexpr char missingFixture[] = "Missing private crash fixture";
constexpr char noConfirmation[] = "Crash fixture has no pending confirmation";
constexpr char notTerminated[] = "Crash fixture was not terminated";

fs::path readyPath()
{
    const char *value = std::getenv(readyVariable);
    require(value && acceptedCrashReadyPath(value), missingFixture);
    return value;
}

// One signing request through the agent that nothing will ever answer: the key asks for
// confirmation, and the task is dropped.
void leaveSigningPending(const fs::path &publicKey, const fs::path &socket)
{
    Task<std::string> pending =
        curveSignature({"-Y", "sign", "-n", "tidewell-crash", "-f", publicKey.string()},
                       std::string(pendingMessage), socket);
}

bool sheetShown(const ManagedAgent &agent) { return agent.confirmation() && agent.confirmation()->sheet(); }

void plantKeyResidue(const fs::path &agentFolder)
{
    const fs::path work = agentFolder / ".tidewell-key-crash";
    if (::mkdir(work.c_str(), 0700) != 0)
        kit::posix::throwErrno(errno, "Cannot create " + work.string());
    writeNewFile(work / "decrypted.qkf", residue);
}

Task<> prepareCrash(AppModel &model)
{
    ManagedAgent &agent = model.managedAgent();
    const fs::path ready = readyPath();
    const fs::path fixtureFolder = ready.parent_path();
    const bool untilStop = launchedWith("--until-stop");
    const bool confirmation = launchedWith("--confirmation");
    if (untilStop) {
        agent.setAllowKeysWithoutExpiry(true);
        agent.setLifetimeChoice(kit::AgentKeyLifetime::untilStop);
    }
    agent.setConfirmEachUse(confirmation);

    Task<> starting = agent.start();
    co_await starting;
    requireRunningAgent(agent);
    const pid_t guardian = agent.guardianPid();
    const fs::path socket = agent.socketForConnection();

    // The name is claimed first: the generator's rename then only ever replaces our own file.
    const fs::path key = fixtureFolder / "disposable.qkf";
    writeNewFile(key, {});
    Task<> generating = generateDisposableKey(agent, key, fixturePassphrase);
    co_await generating;
    Task<kit::AgentIdentity> loading = loadOnlyKey(agent, key, fixturePassphrase);
    const kit::AgentIdentity identity = co_await loading;

    if (confirmation) {
        const fs::path publicKey = fixtureFolder / "pending.pub";
        writeNewFile(publicKey, identity.authorizedKey() + "\n");
        leaveSigningPending(publicKey, socket);
        Task<bool> shown = waitBounded(sheetWait, [&] { return sheetShown(agent); });
        co_await shown;
        require(sheetShown(agent), noConfirmation);
    }

    plantKeyResidue(*agent.directory());
    const kit::Json facts{{"appPID", ::getpid()},
                          {"guardianPID", guardian},
                          {"directory", agent.directory()->string()},
                          {"socket", socket.string()}};
    kit::PrivateSessionFile::write(facts.dump(), ready);
    printLine(readyLine);

    for (int round = 0; round < killWaitRounds; ++round) {
        Task<> pause = sleepFor(killWaitStep);
        co_await pause;
    }
    throw kit::ProfileError(notTerminated);
}

} // namespace

Task<> managedAgentCrashSelftest(AppModel &model, bool)
{
    Task<> run = runAgentScenario(model, agentFixtureFailure, prepareCrash(model));
    co_await run;
}

} // namespace app::verification
