/*
 * The data re-key session (data_rekey_session.h).
 */
#include "app/verification/core/data_rekey_session.h"

#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/fixture_constants.h"
#include "app/window/terminal_window_controller.h"

#include <algorithm>

namespace app::verification {

kit::ConnectionProfile dataRekeyProfile(std::string name, std::int64_t port, std::string privateKeyPath,
                                        std::string_view marker)
{
    kit::ConnectionProfile profile(std::move(name), kit::ConnectionKind::ssh, "127.0.0.1", port, kFixtureUser,
                                   std::move(privateKeyPath), 9600);
    profile.closeOnExit = kit::CloseOnExit::never;
    kit::ConnectionOptions options = profile.connectionOptions();
    options.agentAuthentication = kit::AgentAuthentication::disabled;
    options.allocatePTY = false;
    options.sshSessionMode = kit::SSHSessionMode::command;
    options.sshRekeyMinutes = "0";
    options.sshRekeyData = "16K";
    // The backslash and n stay two characters, for the remote printf.
    options.remoteCommand = "head -c 98304 /dev/zero; sleep 0.5; printf '" + std::string(marker) + "\\n'";
    profile.setConnectionOptions(std::move(options));
    return profile;
}

kit::ConnectionProfile pinnedDataRekeyProfile(std::string name, const PinFixture &fixture,
                                              std::string_view marker)
{
    kit::ConnectionProfile profile =
        dataRekeyProfile(std::move(name), fixture.port, fixture.privateKeyPath, marker);
    kit::ConnectionOptions options = profile.connectionOptions();
    options.hostKeyPinsText = fixture.fingerprint;
    profile.setConnectionOptions(std::move(options));
    return profile;
}

namespace {

bool holdsAll(const kit::SessionEvent &event, const LoggedTogether &phrases)
{
    return std::ranges::all_of(phrases, [&event](std::string_view phrase) {
        return event.message.find(phrase) != std::string::npos;
    });
}

} // namespace

bool loggedEach(const kit::SessionEventLog &log, std::span<const LoggedTogether> groups)
{
    return std::ranges::all_of(groups, [&log](const LoggedTogether &phrases) {
        return std::ranges::any_of(
            log.events(), [&phrases](const kit::SessionEvent &event) { return holdsAll(event, phrases); });
    });
}

bool loggedDataRekey(const kit::SessionEventLog &log)
{
    const LoggedTogether rekey{dataRekeyReport};
    return loggedEach(log, std::span(&rekey, 1));
}

bool exchanged(const TerminalWindowController &controller, std::span<const LoggedTogether> negotiated)
{
    const kit::SessionEventLog &log = controller.workspace().session().eventLog();
    return loggedEach(log, negotiated) && loggedDataRekey(log);
}

} // namespace app::verification
