/*
 * The private agent's folder: "/tmp/tidewell-agent-" and an upper-case UUID, the one form the
 * guardian accepts (agent-guardian's tidewell/agent_folder.h), made by the application before the
 * guardian starts and removed by it only when no guardian runs there any more.
 */
#pragma once

#include <filesystem>

namespace app {

// A fresh folder name: the prefix and a random UUID.
std::filesystem::path freshAgentFolderPath();

// Makes the folder with no parents, exactly mode 0700 whatever the umask; throws
// std::system_error with the platform's error (an existing name included).
void createAgentFolder(const std::filesystem::path &folder);

// Removes the folder and everything in it, following no symbolic link; errors are ignored.
void removeAgentFolder(const std::filesystem::path &folder);

} // namespace app
