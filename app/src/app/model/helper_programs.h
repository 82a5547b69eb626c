/*
 * Where the programs a terminal session runs come from: the connection helper and the key
 * generator in <prefix>/libexec/kestrune beside <prefix>/bin (never looked up on PATH), and the
 * user's shell for a local terminal, as the session launcher asks for them.
 */
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

// <prefix>/libexec/kestrune for an executable in <prefix>/bin (the build tree has the same
// layout).
std::filesystem::path helperDirectoryBeside(const std::filesystem::path &executableDirectory);
// The same for the running executable.
std::filesystem::path installedHelperDirectory();

inline constexpr char connectionHelperName[] = "trelk";
// The key generator, beside the connection helper.
inline constexpr char quorletName[] = "quorlet";
// The private agent's guardian, beside them.
inline constexpr char guardianName[] = "tidewell-agent";

// A local terminal's program and its one argument.
struct LocalShell {
    std::string path;
    std::vector<std::string> arguments;
};

// A verification run always gets "/bin/sh -i". Otherwise a login shell: $SHELL when set and not
// empty, else the shell the password database gives the user, else /bin/sh.
LocalShell localShellFor(bool selfVerification, const std::optional<std::string> &shellVariable,
                         const std::optional<std::string> &accountShell);
// The same for this process: its SHELL and the password database entry of its real user.
LocalShell localShell(bool selfVerification);

} // namespace app
