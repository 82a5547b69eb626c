/*
 * The frame every agent lifecycle and key-tool scenario runs in: the one failure path (the
 * agent torn down when the scenario uses it, every terminal window's session stopped unless the
 * scenario leaves windows alone, "FAIL " and the error's description, status 1), the data-folder
 * guard, the launch arguments, and the steps most of them take with the real agent: the start
 * that must leave a running guardian, the disposable key made off the main thread and its load
 * as the only identity, a reload, the wait for a timed key to expire and a one-second reload
 * that must, the wait for a load run beside the scenario to begin and a load edited while it
 * runs, what they read of the agent's lists, and the successful end of a snapshot scenario.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/require.h"

#include "kit/agent/agent_identity.h"
#include "kit/agent/agent_key_lifetime.h"
#include "kit/base/uuid.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace app {

class AppModel;
class ManagedAgent;
struct AgentKeyLoadResult;

namespace verification {

// What a scenario's failure tears down before its line.
struct FailurePath {
    bool shutsDownAgent = true; // ManagedAgent::shutdown() first
    bool stopsSessions = true; // then every terminal window's session, in window order
};
inline constexpr FailurePath agentScenarioFailure{};
// The crash fixture leaves terminal windows alone.
inline constexpr FailurePath agentFixtureFailure{true, false};
// The key manager and key conversion scenarios print their failure at once.
inline constexpr FailurePath keyToolFailure{false, false};

[[noreturn]] void failAgentScenario(AppModel &model, FailurePath path, std::string_view description);

// Awaits the scenario, which ends the run itself on success; whatever it throws ends the run
// through failAgentScenario with the error's description.
Task<> runAgentScenario(AppModel &model, FailurePath path, Task<> scenario);

// The process was launched with this argument.
bool launchedWith(const char *argument);

// Something, a link included, is at the path.
bool onDisk(const std::filesystem::path &path);

// The SSH Agent window, none before AppModel::showManagedAgent first made it.
QWidget *agentWindow(const AppModel &model);

// Throws kit::ProfileError(refusal) unless the model's data folder is a private one under the
// temporary root (private_path.h).
void requirePrivateDataFolder(const AppModel &model, std::string_view refusal);

// The two modes of a scenario with a layout-only one.
using AgentScenarioMode = Task<> (*)(AppModel &model, std::string directory);
// requirePrivateDataFolder with `refusal`, then `layout` when the process was launched with
// "--layout" and `full` otherwise.
Task<> runGuardedMode(AppModel &model, std::string_view refusal, AgentScenarioMode layout,
                      AgentScenarioMode full, std::string directory);

// After start(): running, with its folder and a running guardian; otherwise throws
// kit::ProfileError with the agent's message.
void requireRunningAgent(const ManagedAgent &agent);

// The passphrases and failure texts are fixed texts of the scenarios', which outlive every call.

// An Ed25519 QKF 3 key at `destination` with `comment` (none by default), protected by
// `passphrase`, made by the agent's key generator on a worker thread. Throws the key tool's error.
Task<> generateDisposableKey(const ManagedAgent &agent, std::filesystem::path destination,
                             std::string_view passphrase, std::optional<std::string> comment = std::nullopt);

// `key` selected alone with `passphrase` and loaded with the agent's current lifetime and
// confirmation choices; the one identity the agent then lists. Any other count throws
// kit::ProfileError with `failure`, or with the agent's message when that is empty.
Task<kit::AgentIdentity> loadOnlyKey(ManagedAgent &agent, std::filesystem::path key,
                                     std::string_view passphrase, std::string_view failure = {});

// The selected files loaded again with the current choices, `passphrase` typed first (every load
// empties it).
Task<> loadSelection(ManagedAgent &agent, std::string_view passphrase);

// A timed key's end: up to 150 rounds, each one that still finds identities sleeping 20 ms and
// then refreshing the list. Whether the list is empty at the end.
Task<bool> waitForExpiry(ManagedAgent &agent);

// The selection reloaded for one second, the picker then set to `later`: the key must still
// expire (waitForExpiry), else kit::ProfileError(notExpired).
Task<> oneSecondReloadExpires(ManagedAgent &agent, std::string_view passphrase, kit::AgentKeyLifetime later,
                              std::string_view notExpired);

// A load started beside the scenario (startNow on addKey()) has set loadingKeys, the main thread
// yielded to it at most 10,000 times; otherwise throws kit::ProfileError(neverLoading).
Task<> awaitLoadingBegun(const ManagedAgent &agent, std::string_view neverLoading);

// The selected files loaded with `passphrase` by a load started beside the caller; once it has
// begun (awaitLoadingBegun), `edit` changes the agent's choices, and then the load is awaited.
Task<> loadSelectionWhileEditing(ManagedAgent &agent, std::string_view passphrase,
                                 std::string_view neverLoading, std::function<void()> edit);
// The last load took both of its two files: two identities listed, the passphrase emptied.
bool loadedBothFiles(const ManagedAgent &agent);

// The agent's status line holds `text`.
bool messageSays(const ManagedAgent &agent, std::string_view text);
// The ids of the listed identities, in order.
std::vector<std::string> identityIds(const ManagedAgent &agent);
// Each file's outcome of the last load, in order.
std::vector<bool> loadedFlags(const ManagedAgent &agent);
// The last load's rows, by their ids.
std::vector<kit::Uuid> loadResultIds(const ManagedAgent &agent);

// The delegate's quit path as the application takes it, on a new delegate over the model: it
// ended the process at once (recorded, not done) and asked nothing.
bool quitsWithoutAsking(AppModel &model);

// Every terminal window's session stopped, "SNAPSHOT done <directory>" and status 0.
[[noreturn]] void finishAgentSnapshots(AppModel &model, const std::string &directory);

} // namespace verification
} // namespace app
