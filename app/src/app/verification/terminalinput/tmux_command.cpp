/*
 * The multiplexer's path rule, server arguments and bounded commands (tmux_command.h).
 */
#include "app/verification/terminalinput/tmux_command.h"

#include "app/process/child_process.h"
#include "app/session/launch_environment.h"

#include "kit/base/profile_error.h"

#include <sys/stat.h>
#include <unistd.h>

#include <thread>

namespace app::verification {

namespace {

constexpr std::chrono::milliseconds tmuxPollStep{10};

std::vector<std::string> environmentEntries()
{
    std::vector<std::string> entries;
    for (const auto &[name, value] : processEnvironment())
        entries.push_back(name + "=" + value);
    return entries;
}

} // namespace

TmuxServer tmuxServer(std::string binary, const std::filesystem::path &dataFolder)
{
    return {std::move(binary),
            {"-u", "-f", (dataFolder / "tmux-test.conf").string(), "-S",
             (dataFolder / "tmux-test.sock").string()}};
}

void requireExecutableMultiplexer(const std::string &binary)
{
    struct stat status {};
    if (!binary.starts_with('/') || ::stat(binary.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        ::access(binary.c_str(), X_OK) != 0)
        throw kit::ProfileError("APP_TMUX_TEST_BINARY must name an absolute executable");
}

int runTmuxCommand(const TmuxServer &server, const std::vector<std::string> &arguments,
                   std::chrono::milliseconds bound)
{
    ChildCommand command{server.binary, server.arguments, environmentEntries(), {}};
    command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
    ChildProcess child = ChildProcess::start(command);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
        if (const std::optional<int> status = child.poll())
            return *status;
        std::this_thread::sleep_for(tmuxPollStep);
    }
    if (const std::optional<int> status = child.poll())
        return *status;
    child.terminate();
    throw kit::ProfileError("tmux command did not finish");
}

} // namespace app::verification
