/*
 * The rekey suites' pinned command profile (pinned_rekey_profile.h).
 */
#include "app/verification/rekey/pinned_rekey_profile.h"

namespace app::verification {

kit::ConnectionProfile pinnedRekeyProfile(std::string name, const PinnedRekeyTarget &target,
                                          std::string remoteCommand, const RekeyLimits &limits)
{
    kit::ConnectionProfile profile(std::move(name), kit::ConnectionKind::ssh, "127.0.0.1", target.port,
                                   "test", target.privateKeyPath, 9600);
    profile.closeOnExit = kit::CloseOnExit::never;
    kit::ConnectionOptions options = profile.connectionOptions();
    options.agentAuthentication = kit::AgentAuthentication::disabled;
    options.hostKeyPinsText = target.fingerprint;
    options.sshSessionMode = kit::SSHSessionMode::command;
    options.allocatePTY = false;
    options.remoteCommand = std::move(remoteCommand);
    options.sshRekeyMinutes = limits.minutes;
    options.sshRekeyData = limits.data;
    profile.setConnectionOptions(std::move(options));
    return profile;
}

} // namespace app::verification
