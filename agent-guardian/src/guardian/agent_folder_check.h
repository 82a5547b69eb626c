/*
 * The agent folder's name rule and its opening checks, shared by guardian mode and confirmation
 * mode: a directory that is no symbolic link, owned by the effective user, with mode exactly 0700.
 */
#pragma once

#include <sys/stat.h>

namespace guardian {

// True when path is the agent folder prefix followed by exactly one UUID-shaped name.
bool agent_folder_name_ok(const char *path);

// Opens the folder read-only, directory only, without following a last symbolic link and
// close-on-exec, and checks its owner and mode. Returns the descriptor with its status in *status,
// or -1 (nothing left open).
int open_agent_folder(const char *path, struct stat *status);

} // namespace guardian
