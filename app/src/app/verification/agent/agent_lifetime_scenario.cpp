/*
 * The "agent-lifetime" snapshot suite, with the real agent, guardian, ssh-add and key generator:
 * reloading a held key replaces its lifetime (eight hours outlasts an earlier second, a second
 * cuts eight hours short) and never adds an identity, the one-second load made again, a few
 * times, while a loaded machine lists it only once its second has passed; the picker changed
 * after a load, or while a batch loads, leaves what was loaded alone; a refused custom text loads
 * nothing and a preset keeps it; the key files stay as made and Stop removes the folder. The
 * lifetime controls are captured with a preset and with the refused text, light and dark;
 * "--layout" takes the same captures from the window's preview without an agent.
 */
#include "app/agent/managed_agent.h"
#include "app/application/app_model.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/agent/agent_fixture_files.h"
#include "app/verification/agent/agent_scenario_frame.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"

#include "kit/agent/agent_sentences.h"
#include "kit/files/posix_file.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using kit::AgentKeyLifetime;
using Clock = std::chrono::steady_clock;

// The disposable keys' passphrase, this scenario's own (21 characters, 22 UTF-8 bytes); it
// protects only the two keys made in the run's folder.
constexpr std::string_view keyPassphrase = "Short lifetime on k\u00e9y";

constexpr auto firstLifetime = 1s;
// Outlasts a one-second lifetime.
constexpr auto pastFirstExpiry = 2200ms;
// Loads of the one-second key, each after the last was listed only once its second had passed.
constexpr int oneSecondAttempts = 5;
constexpr char invalidDraft[] = "invalid draft";
constexpr char presetMessage[] = "The next load uses the selected lifetime. Existing keys are unchanged.";

constexpr char storageRefusal[] = "Lifetime check requires private storage";
constexpr char reloadDuplicated[] = "Reload duplicated identity or lost preset lifetime";
constexpr char oneSecondWindowMissed[] =
    "Every load of the one-second key was listed only after its second had passed";
constexpr char shortExpiryKept[] = "Longer reload kept previous short expiry";
constexpr char shorterFailed[] = "Shorter reload or edit-only lifetime policy failed";
constexpr char batchNeverLoading[] = "Batch never reached loading state";
constexpr char presetNotKept[] = "Batch did not retain captured preset";
constexpr char invalidReachedLoader[] = "Invalid custom lifetime reached loader";
constexpr char draftDestroyed[] = "Preset destroyed retained custom draft";
constexpr char sourceModified[] = "Lifetime changes modified private source";
constexpr char transientSurvived[] = "Transient key survived load";
constexpr char stopRetained[] = "Stop retained agent keys/socket";

// The lifetime controls with a preset, then with the refused custom text, both appearances; the
// agent keeps the refused state.
Task<> captureLifetimeChoices(AppModel &model, std::string directory)
{
    ManagedAgent &agent = model.managedAgent();
    kit::posix::createFolders(directory);
    agent.setLifetimeChoice(AgentKeyLifetime::oneDay);
    agent.setLifetimeText("120");
    agent.setMessage(presetMessage);
    Task<> preset = captureAppearancePair(agentWindow(model), directory, "agent-lifetime-preset");
    co_await preset;
    agent.setLifetimeChoice(AgentKeyLifetime::custom);
    agent.setLifetimeText(invalidDraft);
    agent.setMessage(kit::agent_sentences::keyLifetime);
    Task<> refused = captureAppearancePair(agentWindow(model), directory, "agent-lifetime-custom-error");
    co_await refused;
}

Task<> layoutOnly(AppModel &model, std::string directory)
{
    model.managedAgent().preparePreview("running", false, false);
    model.showManagedAgent();
    Task<> captured = captureLifetimeChoices(model, directory);
    co_await captured;
    finishAgentSnapshots(model, directory);
}

std::chrono::milliseconds since(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

std::string inMilliseconds(std::chrono::milliseconds span) { return std::to_string(span.count()) + " ms"; }

// The key loaded alone for one second and listed. A loaded machine can let the second pass
// before the listing: that load shows nothing, and none is returned.
Task<std::optional<kit::AgentIdentity>> loadForOneSecond(ManagedAgent &agent, const fs::path &key)
{
    const Clock::time_point loadBegan = Clock::now();
    agent.setLifetime(firstLifetime.count());
    agent.setSource(key);
    agent.setAdditionalSources({});
    Task<> loading = loadSelection(agent, keyPassphrase);
    co_await loading;
    const std::chrono::milliseconds listedAfter = since(loadBegan);
    const bool loaded = loadedFlags(agent) == std::vector<bool>{true};
    if (loaded && agent.identities().empty() && listedAfter >= firstLifetime) {
        printLine("RETRY one-second key listed only after " + inMilliseconds(listedAfter));
        co_return std::nullopt;
    }
    require(loaded && agent.identities().size() == 1,
            "One-second key not listed alone " + inMilliseconds(listedAfter) +
                " after its load began; the agent said: " + agent.message());
    co_return agent.identities().front();
}

// One second, then eight hours: the key outlives its first expiry under the same id.
Task<> lengthenOnReload(ManagedAgent &agent, const fs::path &first)
{
    std::optional<kit::AgentIdentity> identity;
    for (int attempt = 0; attempt < oneSecondAttempts && !identity; ++attempt) {
        Task<std::optional<kit::AgentIdentity>> loading = loadForOneSecond(agent, first);
        identity = co_await loading;
    }
    require(identity.has_value(), oneSecondWindowMissed);
    const std::vector<std::string> onlyId{identity->id()};

    agent.setLifetimeChoice(AgentKeyLifetime::eightHours);
    Task<> reloading = loadSelection(agent, keyPassphrase);
    co_await reloading;
    require(identityIds(agent) == onlyId && messageSays(agent, "28800 seconds"), reloadDuplicated);
    Task<> waiting = sleepFor(pastFirstExpiry);
    co_await waiting;
    Task<> refreshing = agent.refresh();
    co_await refreshing;
    require(identityIds(agent) == onlyId, shortExpiryKept);
    printLine("PASS eight-hour reload replaces one-second expiry without duplicating identity");
}

// Eight hours, then one second: the key goes, though the picker says a day by then.
Task<> shortenOnReload(ManagedAgent &agent)
{
    Task<> expired = oneSecondReloadExpires(agent, keyPassphrase, AgentKeyLifetime::oneDay, shorterFailed);
    co_await expired;
    printLine("PASS one-second reload shortens expiry; later picker edits leave loaded lifetime unchanged");
}

// Eight hours taken when the batch starts, a refused text typed while it loads.
Task<std::vector<kit::Uuid>> batchKeepsItsPreset(ManagedAgent &agent, const std::vector<fs::path> &keys)
{
    agent.selectSources(keys);
    agent.setLifetimeChoice(AgentKeyLifetime::eightHours);
    Task<> batch = loadSelectionWhileEditing(agent, keyPassphrase, batchNeverLoading, [&agent] {
        agent.setLifetimeChoice(AgentKeyLifetime::custom);
        agent.setLifetimeText(invalidDraft);
    });
    co_await batch;
    require(loadedBothFiles(agent) && messageSays(agent, "28800 seconds"), presetNotKept);
    co_return loadResultIds(agent);
}

Task<> refuseDraft(ManagedAgent &agent, const std::vector<kit::Uuid> &batchResults)
{
    Task<> refused = loadSelection(agent, keyPassphrase);
    co_await refused;
    require(loadResultIds(agent) == batchResults && messageSays(agent, "1\u201386400") &&
                agent.keyPassphrase().empty(),
            invalidReachedLoader);
    agent.setLifetimeChoice(AgentKeyLifetime::oneHour);
    require(agent.lifetime() == 3600 && agent.lifetimeText() == invalidDraft, draftDestroyed);
    printLine(
        "PASS batch captures preset before loading; invalid custom input preserves identities/results and "
        "clears secrets; presets retain custom draft");
}

Task<> fullRun(AppModel &model, std::string directory)
{
    ManagedAgent &agent = model.managedAgent();
    model.showManagedAgent();
    Task<> starting = agent.start();
    co_await starting;
    requireRunningAgent(agent);
    const fs::path agentFolder = *agent.directory();

    const std::vector<fs::path> keys{model.dataFolder() / "first.qkf", model.dataFolder() / "second.qkf"};
    for (const fs::path &key : keys) {
        Task<> generating = generateDisposableKey(agent, key, keyPassphrase);
        co_await generating;
    }
    const std::vector<std::string> initialBytes = readKeyFiles(keys);

    Task<> lengthened = lengthenOnReload(agent, keys.front());
    co_await lengthened;
    Task<> shortened = shortenOnReload(agent);
    co_await shortened;
    Task<std::vector<kit::Uuid>> batch = batchKeepsItsPreset(agent, keys);
    const std::vector<kit::Uuid> batchResults = co_await batch;
    Task<> refused = refuseDraft(agent, batchResults);
    co_await refused;
    Task<> captured = captureLifetimeChoices(model, directory);
    co_await captured;

    require(readKeyFiles(keys) == initialBytes, sourceModified);
    require(holdsOnlySocket(agentFolder), transientSurvived);
    Task<> stopping = agent.stop();
    co_await stopping;
    require(!agent.running() && agent.identities().empty() && !onDisk(agentFolder), stopRetained);
    printLine("PASS unchanged source bytes, transient cleanup and normal Stop/private tree cleanup");
    finishAgentSnapshots(model, directory);
}

} // namespace

Task<> agentLifetimeSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> run = runAgentScenario(model, agentScenarioFailure,
                                  runGuardedMode(model, storageRefusal, layoutOnly, fullRun, directory));
    co_await run;
}

} // namespace app::verification
