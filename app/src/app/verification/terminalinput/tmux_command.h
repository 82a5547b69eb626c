/*
 * The multiplexer as the multiplexer checks run it outside a terminal: the path rule for the
 * program named by APP_TMUX_TEST_BINARY, the server arguments every command line of a run
 * starts with, and one command against that server run to its end within a bound, on the main
 * thread, holding none of the application's descriptors.
 */
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace app::verification {

// Past this a command counts as hung: a server stuck on a stale socket would otherwise freeze
// the run with no word of why.
inline constexpr std::chrono::milliseconds tmuxCommandBound{10'000};

struct TmuxServer {
    std::string binary;
    // "-u", "-f" and the configuration file, "-S" and the socket.
    std::vector<std::string> arguments;
};

// The server of a run whose files lie in `dataFolder`.
TmuxServer tmuxServer(std::string binary, const std::filesystem::path &dataFolder);

// ProfileError "APP_TMUX_TEST_BINARY must name an absolute executable" unless `binary` begins
// with "/" and is a regular file this user may execute.
void requireExecutableMultiplexer(const std::string &binary);

// Runs the server arguments and then `arguments`, standard streams on the null device, and
// answers its wait status. Past `bound` the command is stopped and reaped, and ProfileError
// "tmux command did not finish" thrown; a start failure throws the platform's error.
int runTmuxCommand(const TmuxServer &server, const std::vector<std::string> &arguments,
                   std::chrono::milliseconds bound = tmuxCommandBound);

} // namespace app::verification
