/*
 * Where the programs a terminal session runs come from: the connection and copy helpers and the key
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
// The copy helper that runs file transfers, beside it.
inline constexpr char copyHelperName[] = "vosk";
// The interactive SFTP console, beside it.
inline constexpr char sftpConsoleHelperName[] = "lurne";
// The key generator, beside the connection helper.
inline constexpr char quorletName[] = "quorlet";
// The private agent's guardian, beside them.
inline constexpr char guardianName[] = "tidewell-agent";

// A local terminal's program and its one argument, and what its environment leaves out or adds.
struct LocalShell {
    std::string path;
    std::vector<std::string> arguments;
    std::vector<std::string> unsetVariables = {};
    // The readline start-up file the shell is given (INPUTRC), written into the data folder.
    std::optional<std::string> inputrc = {};
};

// A verification run's shell file in the data folder.
inline constexpr char verificationInputrcName[] = "verification-inputrc";

// A verification run always gets "/bin/bash --posix -i" (the POSIX mode bash takes when started
// as sh, and a prompt redrawn after a window resize), without ENV's start-up file and with
// bracketed paste off, so what is typed reaches the shell as the bytes themselves. Otherwise a
// login shell: $SHELL when set and not empty, else the shell the password database gives the
// user, else /bin/sh.
LocalShell localShellFor(bool selfVerification, const std::optional<std::string> &shellVariable,
                         const std::optional<std::string> &accountShell);
// The same for this process: its SHELL and the password database entry of its real user.
LocalShell localShell(bool selfVerification);

} // namespace app
