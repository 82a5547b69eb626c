/*
 * The one private temporary root of the system and the private agent folder's name built on it.
 * Header only, so that the guardian, which links nothing, and the application that creates the
 * folder share one definition of the name the guardian checks.
 */
#ifndef TIDEWELL_AGENT_FOLDER_H
#define TIDEWELL_AGENT_FOLDER_H

#include <sys/un.h>

#include <cstddef>

// Every private temporary path of the system is built on this root.
#define TIDEWELL_TEMPORARY_ROOT "/tmp"

namespace tidewell {

inline constexpr char kTemporaryRoot[] = TIDEWELL_TEMPORARY_ROOT;

// An agent folder is this prefix followed by a UUID (36 characters, either case) and nothing else;
// the application uses an upper-case UUID.
inline constexpr char kAgentFolderPrefix[] = TIDEWELL_TEMPORARY_ROOT "/tidewell-agent-";
inline constexpr std::size_t kAgentFolderPrefixLength = sizeof kAgentFolderPrefix - 1;
inline constexpr std::size_t kAgentFolderUuidLength = 36;
inline constexpr std::size_t kAgentFolderPathLength = kAgentFolderPrefixLength + kAgentFolderUuidLength;

// The agent's socket inside the folder; it appears once the agent is ready.
inline constexpr char kAgentSocketName[] = "agent.sock";
inline constexpr std::size_t kAgentSocketPathLength =
    kAgentFolderPathLength + 1 + (sizeof kAgentSocketName - 1);
static_assert(kAgentSocketPathLength < sizeof(sockaddr_un::sun_path),
              "the agent socket path must fit a Unix socket address");

} // namespace tidewell

#endif
