/*
 * The frame of the "agent-confirmation" suite: the state its phases share, its one failure exit
 * (the current terminal window's state, event log and text on a "FIXTURE STATE " line first),
 * the wait for a new confirmation sheet that answers the connection helper's own local prompts
 * on the way, the signing run of the system's ssh-keygen over the run's state (the others are
 * fixture_signatures.h's), the refusal of a planted request, and the phases, each in its own file.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/agent/fixture_signatures.h"

#include "kit/agent/agent_identity.h"

#include <QPointer>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace app {

class AppModel;
class ManagedAgent;
class PromptSheet;
class TerminalWindowController;

namespace verification {

// A fixture secret that protects only the two throw-away keys the run makes in its own folder
// (20 characters, 21 UTF-8 bytes).
inline constexpr std::string_view confirmationKeyPassphrase = "Throwaway approval \u03c9";

// Sheet buttons, in the order the sheet adds them.
inline constexpr std::size_t denyButton = 0;
inline constexpr std::size_t allowOnceButton = 1;

struct ConfirmationRun {
    AppModel &model;
    ManagedAgent &agent;
    std::string directory;
    std::filesystem::path dataFolder;
    std::filesystem::path agentFolder;
    std::filesystem::path socket;
    std::filesystem::path first, second;
    // From the signing phase on.
    std::vector<std::string> generatedBytes{};
    std::optional<kit::AgentIdentity> loaded{};
    std::filesystem::path signer{};
    std::string message{};
};

// Awaits the scenario, which ends the run itself; whatever it throws ends the run: "FIXTURE STATE
// <state> <event log> <terminal text>" when a terminal window is current, the agent shut down,
// every session stopped, "FAIL <description>", status 1.
Task<> runConfirmationScenario(AppModel &model, Task<> scenario);

// The agent shows a confirmation sheet now.
bool confirmationShown(const ManagedAgent &agent);

// Up to 600 rounds 20 ms apart: a sheet other than `after`. On the way a credential sheet on
// `terminal`'s window is answered with empty fields and Continue when its request stays local
// (neither to nor from the server), else "Unexpected forwarding credential prompt".
Task<QPointer<PromptSheet>> confirmationPrompt(const ManagedAgent &agent, QPointer<PromptSheet> after = {},
                                               QPointer<TerminalWindowController> terminal = {});

// One signing request of the run's message with the signer's key through `socket`, on a worker
// thread; the armoured signature.
Task<std::string> signMessage(const ConfirmationRun &run, const std::filesystem::path &socket);
inline Task<std::string> signMessage(const ConfirmationRun &run) { return signMessage(run, run.socket); }

// Up to 100 rounds 20 ms apart for the reply beside a planted request, which the agent must have
// refused unseen: a sheet showing then, or a reply other than "0", fails with `failure` (no reply
// and no sheet throws the read error).
Task<> requireRefusedUnseen(const ManagedAgent &agent, std::filesystem::path request, const char *failure);
// The request's reply: the ".request" extension replaced by ".reply".
std::filesystem::path replyOf(const std::filesystem::path &request);

// The whole file in place of what was there, mode 0600.
void replaceFile(const std::filesystem::path &path, std::string_view bytes);

// The phases, in run order.
// With `remaining`, only the first loads, then both keys loaded with confirmation.
Task<> signingPhase(ConfirmationRun &run, bool remaining);
Task<> unsafeRequestsPhase(ConfirmationRun &run);
Task<> batchPhase(ConfirmationRun &run);
Task<> forwardedPhase(ConfirmationRun &run, bool remaining);
Task<> withdrawalPhase(ConfirmationRun &run);
Task<> quitPhase(ConfirmationRun &run);

} // namespace verification
} // namespace app
