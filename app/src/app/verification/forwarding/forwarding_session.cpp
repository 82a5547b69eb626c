/*
 * The forwarding self-tests' shared steps (forwarding_session.h).
 */
#include "app/verification/forwarding/forwarding_session.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/require.h"
#include "app/window/terminal_window_controller.h"

#include "kit/files/private_session_file.h"

#include <chrono>

namespace app::verification {

namespace {

constexpr BoundedWait reapRounds{150, std::chrono::milliseconds(20)};
constexpr std::size_t fixtureLimit = 4095;

} // namespace

ForwardingFixture readForwardingFixture(const PrivateFixtureRefusals &refusals, std::string_view keyOutside)
{
    PrivateFixture description =
        readPrivateFixture("APP_CONNECTION_FIXTURE_INFO", kHostKeysFixturePrefix, fixtureLimit, refusals);
    const kit::JsonObject fields = description.file.fields();
    ForwardingServer server{fields.required<std::int64_t>("port"),
                            fields.required<std::string>("privateKeyPath"),
                            fields.required<std::string>("fingerprint")};
    require(liesDirectlyIn(server.privateKeyPath, description.folder), keyOutside);
    return {std::move(description), std::move(server)};
}

kit::ConnectionProfile forwardingProfile(std::string name, const ForwardingServer &server)
{
    kit::ConnectionProfile profile(std::move(name), kit::ConnectionKind::ssh, "127.0.0.1", server.port,
                                   "test", server.privateKeyPath, 9600);
    profile.closeOnExit = kit::CloseOnExit::never;
    kit::ConnectionOptions options = profile.connectionOptions();
    options.agentAuthentication = kit::AgentAuthentication::disabled;
    options.hostKeyPinsText = server.fingerprint;
    options.sshSessionMode = kit::SSHSessionMode::forwardingOnly;
    profile.setConnectionOptions(options);
    return profile;
}

kit::ConnectionProfile withForwardings(kit::ConnectionProfile profile, std::vector<kit::PortForwarding> rules)
{
    kit::ConnectionOptions options = profile.connectionOptions();
    options.forwardings = std::move(rules);
    profile.setConnectionOptions(options);
    return profile;
}

TerminalWindowController &openForwardingWindow(AppModel &model, const kit::ConnectionProfile &profile,
                                               std::string_view failure)
{
    const bool opened = model.connect(profile);
    require(opened && model.terminalController(), failure);
    return *model.terminalController();
}

void writeMarker(const std::filesystem::path &folder, std::string_view name, std::string_view bytes)
{
    // Replaced by a rename, so a link planted under the name is replaced and never followed.
    kit::PrivateSessionFile::write(bytes, folder / name);
}

Task<bool> markerAppears(std::filesystem::path folder, std::string name, BoundedWait wait)
{
    const std::filesystem::path marker = folder / name;
    co_return co_await waitBounded(wait, [&marker] {
        std::error_code error;
        return std::filesystem::exists(std::filesystem::symlink_status(marker, error));
    });
}

Task<bool> helperReaped(TerminalWindowController &controller, bool whileRunning)
{
    const auto reaped = [&controller] {
        const TerminalSession &session = controller.workspace().session();
        return session.processID() <= 0 && !session.exitStatus();
    };
    co_await waitBounded(reapRounds, [&] {
        return reaped() && !(whileRunning && controller.workspace().session().isRunning());
    });
    co_return reaped();
}

} // namespace app::verification
