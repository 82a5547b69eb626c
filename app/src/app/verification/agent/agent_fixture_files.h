/*
 * The files the agent scenarios make and compare: new files written whole, the whole bytes of
 * the key files they must leave alone, a move that never replaces what is in its way, and the
 * private agent folder that must hold its socket alone. The write, the move and the listing
 * never go through a final link.
 */
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace app::verification {

// Created with mode 0600, failing when anything is at the path, and written whole. Throws
// std::system_error.
void writeNewFile(const std::filesystem::path &path, std::string_view bytes);

// Each file's bytes, in order: regular files of at most 1 MiB. Throws kit::ProfileError for
// another kind of file and std::system_error when one cannot be opened or read.
std::vector<std::string> readKeyFiles(const std::vector<std::filesystem::path> &paths);

// `from` renamed to `to` unless something is at `to` (renameat2 with RENAME_NOREPLACE). Throws
// std::system_error.
void moveWithoutReplacing(const std::filesystem::path &from, const std::filesystem::path &to);

// The folder lists exactly the agent's "agent.sock" (a key load's work file would be a second
// name). Throws std::system_error when it cannot be opened or listed.
bool holdsOnlySocket(const std::filesystem::path &folder);

} // namespace app::verification
