/*
 * Emptying and removing the agent folder once the agent has ended, through the descriptor opened
 * at start-up, never following a symbolic link and never using a path outside the folder.
 */
#pragma once

#include <sys/stat.h>

namespace guardian {

// Deletes everything below the folder open on folder_fd; failures are skipped.
void clear_directory(int folder_fd);

// Removes the folder at path only while it is still the directory seen at start-up.
void remove_folder_if_unchanged(const char *path, const struct stat &seen_at_start);

} // namespace guardian
