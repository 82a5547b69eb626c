/*
 * Guardian mode (see guardian_mode.h). Every refusal happens before any child exists and leaves
 * the folder untouched; once the agent has run, the folder is cleaned on every way out.
 */
#include "guardian/guardian_mode.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "guardian/agent_child.h"
#include "guardian/agent_folder_check.h"
#include "guardian/folder_cleanup.h"
#include "guardian/guardian_options.h"
#include "guardian/supervision.h"
#include "tidewell/agent_folder.h"

namespace guardian {

namespace {

// The socket name must be free: no entry at all, not even a dangling symbolic link.
bool socket_name_free(int folder_fd)
{
    struct stat status {};
    return fstatat(folder_fd, tidewell::kAgentSocketName, &status, AT_SYMLINK_NOFOLLOW) != 0 &&
           errno == ENOENT;
}

int run_agent(const GuardianOptions &options)
{
    AgentLaunch launch;
    if (!prepare_agent_launch(options, &launch))
        return kGuardianRefused;
    struct stat folder_status {};
    int folder_fd = open_agent_folder(options.folder, &folder_status);
    if (folder_fd < 0)
        return kGuardianRefused;
    if (!socket_name_free(folder_fd)) {
        close(folder_fd);
        return kGuardianRefused;
    }
    install_stop_signals();
    pid_t agent = start_agent(launch);
    if (agent < 0) {
        close(folder_fd);
        return kGuardianNoChild;
    }
    supervise_agent(agent);
    clear_directory(folder_fd);
    remove_folder_if_unchanged(options.folder, folder_status);
    close(folder_fd);
    return kGuardianDone;
}

} // namespace

int run_guardian(int argc, char **argv)
{
    GuardianOptions options;
    switch (parse_guardian_options(argc, argv, &options)) {
    case ParsedCommand::Version:
        std::fputs("Kestrune private-agent guardian 1\n", stdout);
        return kGuardianDone;
    case ParsedCommand::UsageError: return kGuardianRefused;
    case ParsedCommand::Run: break;
    }
    return run_agent(options);
}

} // namespace guardian
