/*
 * The reply file of a confirmation request: one byte under "<request>.reply" in the agent folder,
 * a regular 0600 file with one link that appears with its byte already written, and never in
 * place of anything that exists under that name. The guardian reads it (its confirmation mode).
 */
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace app {

enum class ReplyPublishing {
    // An unnamed file in the folder (O_TMPFILE), written, then linked to its name.
    unnamedFile,
    // A private name in the folder, written, then renamed without replacing (renameat2).
    privateName,
};

// Writes `byte` as the reply `name` in `folder`; false when the name exists or anything fails.
// Unnamed by default, by a private name where the file system has no unnamed files; `only`
// allows just the one way.
bool writeConfirmationReply(const std::filesystem::path &folder, const std::string &name, char byte,
                            std::optional<ReplyPublishing> only = std::nullopt);

} // namespace app
