/*
 * trelk's SSH sessions beyond the shell, run as the application runs them (a pseudo-terminal and
 * a real event channel) against OpenSSH sshd on 127.0.0.1: forwarding rules from the command
 * line and from the stored Default Settings carrying data once logged in, agent forwarding seen by ssh-add on the server, and the
 * destination reached through a second sshd as the SSH jump host, with its own host-key request,
 * trust entry and credentials.
 */
#include "support/qkf_keys.h"
#include "support/shared_sshd_test.h"
#include "../shared/ssh_agent_process.h"
#include "support/tcp_peers.h"
#include "support/trelk_application.h"

#include <gtest/gtest.h>

namespace {

using namespace trelktest;
using sshtest::SshdServer;
using sshtest::TempDir;

// A remote command that runs until the test creates `file`.
std::string untilFile(const std::string &first, const std::string &file)
{
    return " " + first + "; while ! test -f '" + file + "'; do sleep 0.05; done; echo finished";
}

class TrelkSshRoutes : public sshtest::SharedSshdTest {
protected:
    // A key login to the suite's server with these options before the host.
    static std::vector<std::string> keyLogin(std::vector<std::string> options, const std::string &command)
    {
        std::vector<std::string> args{"-ssh", "-P", std::to_string(server_->port()), "-T", "-noagent", "-l",
                                      "root", "-i", server_->userKeyPath()};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back("127.0.0.1");
        if (!command.empty())
            args.push_back(command);
        return args;
    }
};

TEST_F(TrelkSshRoutes, ForwardingRulesCarryDataOnceLoggedIn)
{
    sshtest::EchoServer echo;
    TempDir dir;
    const std::string to = "127.0.0.1:" + std::to_string(echo.port());
    const int local = sshtest::freePort(), socks = sshtest::freePort(), remote = sshtest::freePort();
    TrelkApplication app;
    TrelkProcess trelk(keyLogin({"-L", "127.0.0.1:" + std::to_string(local) + ":" + to, "-D",
                                 std::to_string(socks), "-R", std::to_string(remote) + ":" + to},
                                untilFile("echo logged-in", dir.file("done"))),
                       nativeRequests, true);
    trelk.onMessage = std::ref(app);
    const std::string remoteLine =
        "Remote port forwarding from localhost:" + std::to_string(remote) + " to " + to;
    ASSERT_TRUE(trelk.waitUntil([&] { return hasEvent(trelk, remoteLine); }, 30000))
        << trelk.output() << events(trelk);
    EXPECT_TRUE(hasEvent(trelk, remoteLine + " enabled")) << events(trelk);
    EXPECT_TRUE(hasEvent(trelk, "Local port 127.0.0.1:" + std::to_string(local) + " forwarding to " + to +
                                    " enabled"))
        << events(trelk);
    EXPECT_TRUE(
        hasEvent(trelk, "Local port 127.0.0.1:" + std::to_string(socks) + " SOCKS dynamic forwarding"))
        << events(trelk);
    EXPECT_FALSE(hasEvent(trelk, "failed:")) << events(trelk);

    const std::string data = sshtest::randomBytes(256 * 1024);
    struct Route {
        const char *name;
        int port;
        std::function<bool(int)> handshake;
    };
    for (const Route &route :
         {Route{"local", local, nullptr}, Route{"dynamic", socks, sshtest::socks5Connect(echo.port())},
          Route{"remote", remote, nullptr}}) {
        SCOPED_TRACE(route.name);
        EXPECT_TRUE(whileServing(trelk, [&] {
                        return sshtest::sendAndReceive(route.port, data, route.handshake);
                    }) == data);
    }
    sshtest::writeFile(dir.file("done"), "");
    EXPECT_EQ(trelk.waitExit(30000), 0) << events(trelk);
    EXPECT_EQ(echo.connections(), 3);
}

TEST_F(TrelkSshRoutes, ForwardingOnlySessionsServeTheirRulesWithoutAShell)
{
    sshtest::EchoServer echo;
    const int local = sshtest::freePort();
    TrelkApplication app;
    TrelkProcess trelk(
        keyLogin({"-N", "-L", std::to_string(local) + ":127.0.0.1:" + std::to_string(echo.port())}, ""),
        nativeRequests, true);
    trelk.onMessage = std::ref(app);
    ASSERT_TRUE(trelk.waitUntil([&] { return hasEvent(trelk, "forwarding to"); }, 30000)) << events(trelk);
    EXPECT_EQ(whileServing(trelk, [&] { return sshtest::sendAndReceive(local, "only forwarding"); }),
              "only forwarding");
    EXPECT_FALSE(hasEvent(trelk, "Started a shell/command"));
    trelk.hangUp();
    EXPECT_TRUE(trelk.waitExit(10000).has_value());
}

TEST_F(TrelkSshRoutes, RulesStoredInDefaultSettingsAreServedBesideTheCommandLinesOnes)
{
    sshtest::EchoServer echo;
    const std::string to = "127.0.0.1:" + std::to_string(echo.port());
    const int stored = sshtest::freePort(), given = sshtest::freePort();
    TempDir storage;
    writeDefaultSettings(storage.path(), {"PortForwardings=4L" + std::to_string(stored) + "=" + to});
    TrelkApplication app;
    TrelkProcess::Environment environment = nativeRequests;
    environment["ZIVADURO"] = storage.path();
    TrelkProcess trelk(keyLogin({"-N", "-L", std::to_string(given) + ":" + to}, ""), environment, true);
    trelk.onMessage = std::ref(app);
    const std::string storedLine =
        "Local port 127.0.0.1:" + std::to_string(stored) + " forwarding to " + to + " enabled";
    ASSERT_TRUE(trelk.waitUntil([&] { return hasEvent(trelk, storedLine); }, 30000)) << events(trelk);
    for (int port : {stored, given})
        EXPECT_EQ(whileServing(trelk, [&] { return sshtest::sendAndReceive(port, "through"); }), "through");
    trelk.hangUp();
    EXPECT_TRUE(trelk.waitExit(10000).has_value());
}

TEST_F(TrelkSshRoutes, TheServerSeesTheForwardedAgentOnlyWithForwardingOn)
{
    test_support::AgentProcess agent;
    for (bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "-A" : "-a");
        TrelkApplication app;
        TrelkProcess trelk(
            keyLogin({forward ? "-A" : "-a"}, " ssh-add -l; echo listed=$?"),
            [&] {
                TrelkProcess::Environment env = nativeRequests;
                env["SSH_AUTH_SOCK"] = agent.socket();
                return env;
            }(),
            true);
        trelk.onMessage = std::ref(app);
        EXPECT_EQ(trelk.waitExit(30000), 0) << trelk.output() << events(trelk);
        EXPECT_EQ(trelk.output().find(agent.fingerprint()) != std::string::npos, forward) << trelk.output();
        EXPECT_EQ(trelk.output().find("listed=0") != std::string::npos, forward) << trelk.output();
        EXPECT_EQ(hasEvent(trelk, "Agent forwarding enabled"), forward);
    }
}

// The jump host is a second sshd, which also takes root's password.
class TrelkSshJumpHost : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        jump_ = new SshdServer({}, "", "jump-password");
        destination_ = new SshdServer();
    }
    static void TearDownTestSuite()
    {
        delete jump_;
        delete destination_;
        jump_ = destination_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(jump_->running() && destination_->running()); }

    static kit::TransportOverrides route(std::optional<std::string> user, std::optional<std::string> key)
    {
        kit::TransportOverrides t = ed25519Only();
        kit::ProxyOptions proxy;
        proxy.method = kit::ProxyMethod::sshJump;
        proxy.host = "127.0.0.1";
        proxy.port = jump_->port();
        proxy.includeLocalhost = true;
        proxy.jumpUsername = std::move(user);
        proxy.jumpPrivateKeyPath = std::move(key);
        t.proxy = proxy;
        return t;
    }

    static std::vector<std::string> toDestination(int port)
    {
        return {"-ssh",
                "-P",
                std::to_string(port),
                "-T",
                "-noagent",
                "-l",
                "root",
                "-i",
                destination_->userKeyPath(),
                "127.0.0.1",
                " echo beyond-the-$((1+1))-hosts"};
    }

    static SshdServer *jump_, *destination_;
};

SshdServer *TrelkSshJumpHost::jump_ = nullptr;
SshdServer *TrelkSshJumpHost::destination_ = nullptr;

TEST_F(TrelkSshJumpHost, TheJumpHostHasItsOwnHostKeyRequestTrustEntryAndCredentials)
{
    using Scope = kit::SSHAuthenticationRequest::Scope;
    sshtest::TempDir keys;
    sshtest::QkfKey qkf =
        sshtest::writeQkfKey(keys.file("jump.qkf"), ssh::QkfVersion::current, "jump phrase");
    jump_->authorize(qkf.public_line);
    struct Case {
        const char *name;
        std::optional<std::string> user, key;
        std::vector<std::string> answers;
        std::vector<Scope> promptScopes; // the closing prompt last, for the destination
    } cases[] = {
        {"saved user name and key", "root", jump_->userKeyPath(), {}, {}},
        {"asked user name and password",
         std::nullopt,
         std::nullopt,
         {"root", "jump-password"},
         {Scope::jumpHost, Scope::jumpHost, Scope::destination}},
        {"saved user name and a protected QKF key",
         "root",
         qkf.path,
         {"jump phrase"},
         {Scope::jumpHost, Scope::destination}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TrelkApplication app;
        app.jumpHostKey = kit::SSHHostKeyDecision::trustAndConnect;
        app.hostKey = kit::SSHHostKeyDecision::connectOnce;
        app.answers = c.answers;
        TrelkProcess trelk(toDestination(destination_->port()), nativeWith(route(c.user, c.key)), true);
        trelk.onMessage = std::ref(app);
        EXPECT_EQ(trelk.waitExit(30000), 0) << trelk.output() << events(trelk);
        EXPECT_NE(trelk.output().find("beyond-the-2-hosts"), std::string::npos) << trelk.output();

        // The jump host is asked about first, as itself; then the destination, with its own key.
        ASSERT_EQ(app.hostKeyRequests.size(), 2u) << events(trelk);
        const kit::SSHHostKeyRequest &jump = app.hostKeyRequests[0], &destination = app.hostKeyRequests[1];
        EXPECT_TRUE(jump.isJumpHost);
        EXPECT_EQ(jump.port, jump_->port());
        EXPECT_NE(itemsText(jump.items).find(ed25519Fingerprint(*jump_)), std::string::npos);
        EXPECT_FALSE(destination.isJumpHost);
        EXPECT_EQ(destination.port, destination_->port());
        EXPECT_NE(itemsText(destination.items).find(ed25519Fingerprint(*destination_)), std::string::npos);

        std::string trust = sshtest::readFile(trelk.storage() + "/sshhostkeys");
        EXPECT_NE(trust.find("@" + std::to_string(jump_->port()) + ":127.0.0.1 "), std::string::npos)
            << trust;
        EXPECT_EQ(trust.find("@" + std::to_string(destination_->port()) + ":127.0.0.1 "), std::string::npos)
            << trust;

        std::vector<Scope> scopes;
        for (const auto &prompt : app.prompts)
            scopes.push_back(prompt.scope);
        EXPECT_EQ(scopes, c.promptScopes) << events(trelk);
        if (!c.user) {
            EXPECT_TRUE(app.prompts[0].prompts[0].echo);
            EXPECT_TRUE(app.prompts[1].toServer);
            EXPECT_FALSE(app.prompts[1].prompts[0].echo);
        }
        for (const char *secret : {"jump-password", "jump phrase"}) {
            EXPECT_EQ(events(trelk).find(secret), std::string::npos);
            EXPECT_EQ(trelk.output().find(secret), std::string::npos);
        }
    }
}

TEST_F(TrelkSshJumpHost, ACancelledJumpHostKeyOrAnUnreachableDestinationEndsBeforeTheDestinationIsAsked)
{
    struct Case {
        const char *name;
        kit::SSHHostKeyDecision jumpDecision;
        int port;
        const char *output;
    } cases[] = {
        {"jump host key cancelled", kit::SSHHostKeyDecision::cancel, destination_->port(), ""},
        {"nothing listens at the destination", kit::SSHHostKeyDecision::connectOnce, sshtest::freePort(),
         "FATAL ERROR: The SSH jump host could not reach 127.0.0.1:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TrelkApplication app;
        app.jumpHostKey = c.jumpDecision;
        TrelkProcess trelk(toDestination(c.port), nativeWith(route("root", jump_->userKeyPath())), true);
        trelk.onMessage = std::ref(app);
        EXPECT_EQ(trelk.waitExit(30000), 1) << trelk.output() << events(trelk);
        ASSERT_EQ(app.hostKeyRequests.size(), 1u);
        EXPECT_TRUE(app.hostKeyRequests[0].isJumpHost);
        EXPECT_NE(trelk.output().find(c.output), std::string::npos) << trelk.output();
        EXPECT_EQ(trelk.output().find("beyond-the"), std::string::npos);
        EXPECT_EQ(sshtest::readFile(trelk.storage() + "/sshhostkeys"), "");
    }
}

} // namespace
