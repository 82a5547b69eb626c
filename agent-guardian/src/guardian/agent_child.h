/*
 * The system agent as the guardian's child: its argument vector and environment, prepared before
 * the fork, and the child's set-up between fork and exec.
 */
#pragma once

#include <limits.h>
#include <sys/types.h>

#include "guardian/guardian_options.h"
#include "tidewell/agent_folder.h"

namespace guardian {

// Statuses of a child that could not become the agent: its standard streams or its tie to the
// guardian could not be set up, or the agent could not be executed.
inline constexpr int kChildSetUpFailed = 126;
inline constexpr int kChildExecFailed = 127;

struct AgentLaunch {
    char socket_path[128];
    char askpass_entry[sizeof "SSH_ASKPASS=" + PATH_MAX];
    char confirm_root_entry[sizeof "TIDEWELL_AGENT_CONFIRM_ROOT=" + tidewell::kAgentFolderPathLength];
    char *argv[7];
    char *envp[5];
};

// Fills *launch from the options. False when the socket path is too long or, with native
// confirmation, the guardian's own canonical path cannot be found.
bool prepare_agent_launch(const GuardianOptions &options, AgentLaunch *launch);

// Forks the agent child; its pid, or -1 when no child could be created.
pid_t start_agent(const AgentLaunch &launch);

} // namespace guardian
