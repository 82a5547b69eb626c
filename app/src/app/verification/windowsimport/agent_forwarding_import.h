/*
 * The Windows import of agent forwarding ("windows-agent-forwarding"): a session with AgentFwd on
 * and TryAgent off reviewed beside a seeded session, captured light and dark, cancelled, imported
 * with Keep Existing, reloaded, undone and redone; it forwards the agent while agent
 * authentication stays disabled and no agent source is chosen, and nothing connects or starts.
 */
#pragma once

#include "app/tasks/task.h"

#include <string>

namespace app {

class AppModel;

namespace verification {

// The whole flow up to its PASS line; throws the failed step's sentence as a ProfileError, or the
// error of the folder, the write or a model operation.
Task<> importAgentForwarding(AppModel &model, std::string directory);

} // namespace verification
} // namespace app
