/*
 * The private-path rule of verification runs, in one place: a path a run reads or writes must
 * lie under the system's one temporary root (tidewell/agent_folder.h) and spell itself plainly,
 * and an existing data folder must be a real folder that only this user may write. Activation
 * and every fixture check call it; each caller gives its own refusal sentence.
 */
#pragma once

#include <filesystem>
#include <string_view>

namespace app::verification {

enum class PathVerdict {
    accepted,
    outsideRoot, // not the root followed by "/" and more
    dotComponent, // "." or ".."
    emptyComponent, // "//" or a trailing "/"
    controlCharacter, // a NUL or another control character
};

// The textual rule: the root, then components that are neither empty, "." nor "..", with no
// control character anywhere. Nothing is resolved.
PathVerdict privatePathVerdict(std::string_view path);
inline bool isPrivatePath(std::string_view path) { return privatePathVerdict(path) == PathVerdict::accepted; }

// A fixture driver's path: it begins with `prefix` (one of the folder prefixes built on the root,
// fixture_constants.h) and is a private path. Nothing is resolved; callers pass the resolved form.
inline bool hasFixturePrefix(std::string_view path, std::string_view prefix)
{
    return path.starts_with(prefix) && isPrivatePath(path);
}

// Every existing folder from below the root down to `folder` (itself included) is a real
// folder, not a link, of this user that neither group nor others may write. A missing part is
// fine: the store makes it with mode 0700. False for a folder that fails isPrivatePath.
bool isPrivateDataFolder(const std::filesystem::path &folder);

} // namespace app::verification
