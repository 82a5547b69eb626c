/*
 * The tests' throw-away signer (signing_agent.h).
 */
#include "signing_agent.h"

#include "../../qt_application.h"

#include "../../../shared/run_command.h"

#include <chrono>
#include <stdexcept>

namespace agent_scenario_test {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

SigningAgent startSigningAgent(const fs::path &folder)
{
    const fs::path socket = folder / "agent.sock";
    app::ChildCommand command{
        "/usr/bin/ssh-agent", {"-D", "-a", socket.string()}, {"PATH=/usr/bin:/bin"}, {}};
    SigningAgent signer{socket, app::ChildProcess::start(command), folder / "signer.pub"};
    if (!app_test::waitUntil([&] { return fs::exists(socket); }, 10s))
        throw std::runtime_error("ssh-agent made no socket");
    const fs::path key = folder / "signer";
    if (test_support::run("ssh-keygen -q -t ed25519 -N '' -C signer -f '" + key.string() + "'") != 0 ||
        test_support::run("SSH_AUTH_SOCK='" + socket.string() + "' ssh-add -q '" + key.string() + "'") != 0)
        throw std::runtime_error("the key was not made or not added");
    fs::remove(key);
    return signer;
}

} // namespace agent_scenario_test
