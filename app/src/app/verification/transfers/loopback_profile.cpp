/*
 * The loopback profile (loopback_profile.h).
 */
#include "app/verification/transfers/loopback_profile.h"

#include "app/verification/transfers/transfer_fixture.h"

namespace app::verification {

namespace {

constexpr std::int64_t fixtureBaud = 9600;

} // namespace

kit::ConnectionProfile loopbackProfile(const TransferFixture &fixture, LoopbackChoices choices)
{
    kit::ConnectionProfile profile(std::move(choices.name), kit::ConnectionKind::ssh, "127.0.0.1",
                                   fixture.port, std::move(choices.username), fixture.privateKeyPath,
                                   fixtureBaud);
    kit::ConnectionOptions options = profile.connectionOptions();
    options.agentAuthentication = kit::AgentAuthentication::disabled;
    if (choices.compression)
        options.compression = true;
    profile.setConnectionOptions(options);
    return profile;
}

} // namespace app::verification
