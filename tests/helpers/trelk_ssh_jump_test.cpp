/*
 * trelk's way through an SSH jump host against two OpenSSH sshd on 127.0.0.1: a second SSH
 * connection runs over a direct-tcpip channel of the first (trelk/ssh_jump_tunnel.h), sees the
 * destination's own host key and logs in there; a destination the jump host cannot reach ends
 * the stream with the jump host's reason.
 */
#include <gtest/gtest.h>

#include "support/sshd_server.h"
#include "support/test_client.h"
#include "route/ssh_jump_tunnel.h"

namespace {

using namespace sshtest;

std::unique_ptr<TestClient> loggedIn(const SshdServer &server)
{
    auto client = std::make_unique<TestClient>(server.port(), ssh::TransportConfig{});
    if (!client->connectReady() || !client->serviceRequest("ssh-userauth") ||
        !client->authPublickey("root", server.userKeyPath()))
        return nullptr;
    return client;
}

std::unique_ptr<TestClient> through(TestClient &jump, route::JumpTunnel &tunnel, int port)
{
    ssh::TransportConfig config;
    config.port = static_cast<uint16_t>(port);
    auto client = std::make_unique<TestClient>(Stream{tunnel.takeStream()}, config);
    client->alsoRun(&jump);
    return client;
}

TEST(TrelkJumpTunnel, TheDestinationsConnectionRunsOverAChannelOfTheJumpHost)
{
    SshdServer jumpServer, destination;
    ASSERT_TRUE(jumpServer.running() && destination.running());
    std::unique_ptr<TestClient> jump = loggedIn(jumpServer);
    ASSERT_TRUE(jump);

    route::JumpTunnel tunnel(jump->connection(), "127.0.0.1", static_cast<uint16_t>(destination.port()));
    jump->pollGroup().add(&tunnel);
    std::unique_ptr<TestClient> inner = through(*jump, tunnel, destination.port());
    ASSERT_TRUE(inner->connectReady()) << inner->logs() << jump->logs();
    EXPECT_EQ(tunnel.opened(), true);
    EXPECT_TRUE(
        jump->hasLog("Jump host opened a channel to 127.0.0.1:" + std::to_string(destination.port())));

    // The key the destination shows when reached directly, not the jump host's.
    TestClient direct(destination.port(), ssh::TransportConfig{});
    ASSERT_TRUE(direct.connectReady());
    ASSERT_TRUE(inner->offer && direct.offer && jump->offer);
    EXPECT_EQ(inner->offer->fingerprint, direct.offer->fingerprint);
    EXPECT_NE(inner->offer->fingerprint, jump->offer->fingerprint);

    ASSERT_TRUE(inner->serviceRequest("ssh-userauth"));
    ASSERT_TRUE(inner->authPublickey("root", destination.userKeyPath())) << inner->logs();
    EXPECT_EQ(inner->exec("echo through the jump host"), "through the jump host\n");
    jump->pollGroup().remove(&tunnel);
}

TEST(TrelkJumpTunnel, ADestinationTheJumpHostCannotReachEndsTheStreamWithItsReason)
{
    SshdServer jumpServer;
    std::unique_ptr<TestClient> jump = loggedIn(jumpServer);
    ASSERT_TRUE(jump);
    const int nobody = freePort();
    route::JumpTunnel tunnel(jump->connection(), "127.0.0.1", static_cast<uint16_t>(nobody));
    jump->pollGroup().add(&tunnel);
    std::unique_ptr<TestClient> inner = through(*jump, tunnel, nobody);
    EXPECT_FALSE(inner->connectReady(10000));
    EXPECT_EQ(tunnel.opened(), false);
    EXPECT_FALSE(tunnel.failure().empty());
    EXPECT_TRUE(jump->hasLog("Jump host refused a channel to 127.0.0.1:" + std::to_string(nobody) + ": "))
        << jump->logs();
    jump->pollGroup().remove(&tunnel);
}

} // namespace
