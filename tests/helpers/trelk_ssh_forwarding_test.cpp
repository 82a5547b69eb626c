/*
 * trelk's forwarding rules and agent forwarding on an authenticated ssh::Connection against
 * OpenSSH sshd on 127.0.0.1: the command-line forms the application writes (kit's
 * PortForwarding::arguments()) read back, listeners on loopback and all-interface binds of both
 * families with one event line each, data through local, SOCKS and remote forwards, refused and
 * failed listeners, and a server-side ssh-add signing through the forwarded agent as it changes.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <memory>

#include "kit/records/port_forwarding.h"
#include "ssh/connection/session_channel.h"
#include "../shared/ssh_agent_process.h"
#include "support/shared_sshd_test.h"
#include "support/sshd_server.h"
#include "support/tcp_peers.h"
#include "support/test_client.h"
#include "support/trelk_harness.h"
#include "trelk/ssh_agent_forwarding.h"
#include "trelk/ssh_forwarding_rules.h"

#include "helper/helper_exit.h"

namespace {

using namespace sshtest;
using ssh::ForwardKind;
using trelk::ForwardingRule;
using trelk::ForwardingSettings;
using trelktest::ScopedEnv;

// The rules the application passes for these records, read back as trelk reads its options.
std::vector<ForwardingRule> rulesOf(const std::vector<kit::PortForwarding> &records)
{
    std::vector<ForwardingRule> rules;
    for (const kit::PortForwarding &record : records) {
        std::vector<std::string> args = record.arguments();
        for (std::size_t i = 0; i + 1 < args.size(); i += 2)
            rules.push_back(trelk::parseForwardingRule(args[i], args[i + 1]));
    }
    return rules;
}

kit::PortForwarding record(kit::ForwardingKind kind, kit::ForwardingBind bind, int port,
                           int destinationPort = 80)
{
    kit::PortForwarding r;
    r.kind = kind;
    r.bind = bind;
    r.sourcePort = port;
    r.destinationHost = "127.0.0.1";
    r.destinationPort = destinationPort;
    return r;
}

TEST(TrelkForwardingRules, ReadsEveryFormTheApplicationWritesForEveryKindAndBind)
{
    using K = kit::ForwardingKind;
    using B = kit::ForwardingBind;
    for (K kind : kit::allCases<K>())
        for (B bind : kit::allCases<B>()) {
            kit::PortForwarding r = record(kind, bind, 8080, 5432);
            r.destinationHost = "fe80::1%eth0";
            SCOPED_TRACE(r.summary());
            std::vector<ForwardingRule> rules = rulesOf({r});
            // The server is told "localhost" or "" for a both-family remote rule.
            std::vector<std::string> binds;
            if (kind == K::remote && kit::isBoth(bind))
                binds = {bind == B::loopbackBoth ? "localhost" : ""};
            else
                for (B concrete : kit::concreteBinds(bind))
                    binds.emplace_back(kit::rawValue(concrete));
            ASSERT_EQ(rules.size(), binds.size());
            for (std::size_t i = 0; i < rules.size(); i++) {
                EXPECT_EQ(rules[i].bind, binds[i]);
                EXPECT_EQ(rules[i].port, 8080);
                EXPECT_EQ(rules[i].host, kind == K::dynamic ? "" : "fe80::1%eth0");
                EXPECT_EQ(rules[i].hostPort, kind == K::dynamic ? 0 : 5432);
            }
        }
}

TEST(TrelkForwardingRules, ReadsShortFormsAndRefusesMalformedOnes)
{
    struct Case {
        const char *option, *text;
        std::optional<ForwardingRule> rule; // absent: refused
    } cases[] = {
        {"-L", "8080:db:5432", ForwardingRule{ForwardKind::local, std::nullopt, 8080, "db", 5432}},
        {"-R", ":9000:[::1]:3000", ForwardingRule{ForwardKind::remote, "", 9000, "::1", 3000}},
        {"-D", "1080", ForwardingRule{ForwardKind::dynamic, std::nullopt, 1080, "", 0}},
        {"-D", "[::1]:0", ForwardingRule{ForwardKind::dynamic, "::1", 0, "", 0}},
        {"-L", "localhost:0:h:1", ForwardingRule{ForwardKind::local, "localhost", 0, "h", 1}},
        {"-L", "8080:localhost", std::nullopt},
        {"-L", "a:1:b:2:c", std::nullopt},
        {"-L", "::1:8080:h:80", std::nullopt}, // an IPv6 address needs its brackets
        {"-L", "127.0.0.1:65536:h:80", std::nullopt},
        {"-L", "127.0.0.1:8080:h:0", std::nullopt},
        {"-L", "127.0.0.1:-1:h:80", std::nullopt},
        {"-L", "127.0.0.1:8080::80", std::nullopt},
        {"-L", "[::1:8080:h:80", std::nullopt},
        {"-L", "[::1]x:8080:h:80", std::nullopt},
        {"-L", "h]:8080:h:80", std::nullopt},
        {"-D", "127.0.0.1:1080:h:80", std::nullopt},
        {"-D", "", std::nullopt},
        {"-X", "1080", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.text);
        if (c.rule) {
            EXPECT_EQ(trelk::parseForwardingRule(c.option, c.text), *c.rule);
        } else {
            EXPECT_THROW(trelk::parseForwardingRule(c.option, c.text), helper::FatalError);
        }
    }
}

TEST(TrelkForwardingRules, SettingsComeFromTheCommandLineTransportLineAndStoredDefaults)
{
    TempDir storage;
    ScopedEnv folder("ZIVADURO", storage.path());
    ScopedEnv agent("SSH_AUTH_SOCK", "/run/agent.sock");
    helper::CommandLine line;
    line.forwardings = {{"-L", "8080:db:5432"}, {"-D", "1080"}};

    {
        helper::StoredDefaults builtIn; // no file: nothing accepts other hosts, no forwarding
        ForwardingSettings s = ForwardingSettings::resolve(line, std::nullopt, builtIn);
        ASSERT_EQ(s.rules.size(), 2u);
        EXPECT_EQ(s.rules[1].kind, ForwardKind::dynamic);
        EXPECT_FALSE(s.localAcceptAll);
        EXPECT_FALSE(s.remoteAcceptAll);
        EXPECT_FALSE(trelk::AgentForwardingSettings::resolve(line, builtIn).wanted);
    }

    trelktest::writeDefaultSettings(storage.path(),
                                    {"LocalPortAcceptAll=1", "RemotePortAcceptAll=1", "AgentFwd=1"});
    helper::StoredDefaults stored;
    ForwardingSettings s = ForwardingSettings::resolve(line, std::nullopt, stored);
    EXPECT_TRUE(s.localAcceptAll);
    EXPECT_TRUE(s.remoteAcceptAll);
    kit::TransportOverrides transport;
    transport.localPortAcceptAll = false;
    EXPECT_FALSE(ForwardingSettings::resolve(line, transport, stored).localAcceptAll);

    trelk::AgentForwardingSettings a = trelk::AgentForwardingSettings::resolve(line, stored);
    EXPECT_TRUE(a.wanted);
    EXPECT_EQ(a.socketPath, "/run/agent.sock");
    line.agentForwarding = false; // -a
    EXPECT_FALSE(trelk::AgentForwardingSettings::resolve(line, stored).wanted);

    line.forwardings = {{"-L", "8080"}};
    EXPECT_THROW(ForwardingSettings::resolve(line, std::nullopt, stored), helper::FatalError);
}

TEST(TrelkForwardingRules, RulesStoredInDefaultSettingsJoinTheCommandLinesOnes)
{
    using CommandRules = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char *name;
        std::vector<std::string> stored; // Default Settings lines
        CommandRules command;
        std::optional<std::vector<ForwardingRule>> rules; // absent: refused
    } cases[] = {
        {"every kind, in key order",
         {"PortForwardings=L8080=db:5432,D1080=,R2222=h:22"},
         {},
         std::vector<ForwardingRule>{{ForwardKind::dynamic, std::nullopt, 1080, "", 0},
                                     {ForwardKind::local, std::nullopt, 8080, "db", 5432},
                                     {ForwardKind::remote, std::nullopt, 2222, "h", 22}}},
        {"family digits pick a loopback",
         {"PortForwardings=4L9000=h:1,6R9001=h:2,6L[::1]:9002=h:3"},
         {},
         std::vector<ForwardingRule>{{ForwardKind::local, "127.0.0.1", 9000, "h", 1},
                                     {ForwardKind::local, "::1", 9002, "h", 3},
                                     {ForwardKind::remote, "::1", 9001, "h", 2}}},
        {"family digits with accept-all pick a wildcard",
         {"PortForwardings=4L9000=h:1,6D9001=,4R9002=h:2", "LocalPortAcceptAll=1", "RemotePortAcceptAll=1"},
         {},
         std::vector<ForwardingRule>{{ForwardKind::local, "0.0.0.0", 9000, "h", 1},
                                     {ForwardKind::remote, "0.0.0.0", 9002, "h", 2},
                                     {ForwardKind::dynamic, "::", 9001, "", 0}}},
        {"the session's rule for the same listener wins; another address is another listener",
         {"PortForwardings=L8080=stored:1,L127.0.0.1:8080=stored:2,D1080=,R1080=stored:3"},
         {{"-D", "8080"}, {"-R", "1080:session:4"}},
         std::vector<ForwardingRule>{{ForwardKind::dynamic, std::nullopt, 1080, "", 0},
                                     {ForwardKind::local, "127.0.0.1", 8080, "stored", 2},
                                     {ForwardKind::dynamic, std::nullopt, 8080, "", 0},
                                     {ForwardKind::remote, std::nullopt, 1080, "session", 4}}},
        {"a stored rule that cannot be read", {"PortForwardings=L8080=nowhere"}, {}, std::nullopt},
        {"a stored key of no kind", {"PortForwardings=X8080=h:1"}, {}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir storage;
        ScopedEnv folder("ZIVADURO", storage.path());
        trelktest::writeDefaultSettings(storage.path(), c.stored);
        helper::StoredDefaults stored;
        helper::CommandLine line;
        line.forwardings = c.command;
        if (c.rules) {
            EXPECT_EQ(ForwardingSettings::resolve(line, std::nullopt, stored).rules, *c.rules);
        } else {
            EXPECT_THROW(ForwardingSettings::resolve(line, std::nullopt, stored), helper::FatalError);
        }
    }
}

// A non-loopback address of this machine, to reach a listener as another host would.
std::optional<std::string> interfaceAddress(int family)
{
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return std::nullopt;
    std::optional<std::string> found;
    for (ifaddrs *i = list; i && !found; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != family)
            continue;
        char text[INET6_ADDRSTRLEN] = {};
        const void *address =
            family == AF_INET
                ? static_cast<const void *>(&reinterpret_cast<sockaddr_in *>(i->ifa_addr)->sin_addr)
                : &reinterpret_cast<sockaddr_in6 *>(i->ifa_addr)->sin6_addr;
        inet_ntop(family, address, text, sizeof text);
        std::string s = text;
        bool loopback = s.rfind("127.", 0) == 0 || s == "::1";
        bool linkLocal = s.rfind("fe80:", 0) == 0;
        if (!loopback && !linkLocal)
            found = s;
    }
    freeifaddrs(list);
    return found;
}

class TrelkSshForwarding : public SharedSshdLoginTest {
protected:
    // Starts the rules on the connection's loop and waits for the server's remote answers.
    std::unique_ptr<ssh::Forwarding> start(const ForwardingSettings &settings)
    {
        std::unique_ptr<ssh::Forwarding> forwarding = trelk::startForwarding(client_->connection(), settings);
        if (!forwarding)
            return nullptr;
        client_->pollGroup().add(forwarding.get());
        client_->runUntil([&] {
            return std::all_of(forwarding->status().begin(), forwarding->status().end(),
                               [](const ssh::ForwardStatus &s) { return s.ok.has_value(); });
        });
        return forwarding;
    }

    void stop(std::unique_ptr<ssh::Forwarding> &forwarding)
    {
        client_->pollGroup().remove(forwarding.get());
        forwarding.reset();
    }

    // Event lines as the scenarios count them: a prefix, something contained, no "failed:".
    int startedLines(const std::string &prefix, const std::string &contained) const
    {
        return static_cast<int>(
            std::count_if(client_->log_lines.begin(), client_->log_lines.end(), [&](const std::string &l) {
                return l.rfind(prefix, 0) == 0 && l.find(contained) != std::string::npos &&
                       l.find("failed:") == std::string::npos;
            }));
    }

    std::string waitFor(std::future<std::string> &f)
    {
        client_->runUntil([&] { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                          60000);
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready ? f.get()
                                                                                : "<never finished>";
    }

    std::string throughForward(int port, const std::string &data, bool v6,
                               const std::function<bool(int)> &handshake = nullptr)
    {
        auto f = std::async(std::launch::async, [&] { return sendAndReceive(port, data, handshake, v6); });
        return waitFor(f);
    }

    std::string echoFrom(const std::string &address, int port)
    {
        auto f = std::async(std::launch::async, [&] { return sendAndReceiveAt(address, port, "ping"); });
        return waitFor(f);
    }
};

TEST_F(TrelkSshForwarding, BothFamilyLoopbackRulesLogEachListenerAndCarryData)
{
    using K = kit::ForwardingKind;
    EchoServer echo;
    const int local = freePort(), socks = freePort(), remote = freePort();
    ForwardingSettings settings;
    settings.rules = rulesOf({record(K::local, kit::ForwardingBind::loopbackBoth, local, echo.port()),
                              record(K::dynamic, kit::ForwardingBind::loopbackBoth, socks),
                              record(K::remote, kit::ForwardingBind::loopbackBoth, remote, echo.port())});
    std::unique_ptr<ssh::Forwarding> forwarding = start(settings);
    ASSERT_TRUE(forwarding);

    EXPECT_EQ(startedLines("Local ", "forwarding to"), 2) << client_->logs();
    EXPECT_EQ(startedLines("Local ", "SOCKS dynamic forwarding"), 2) << client_->logs();
    const std::string destination = "127.0.0.1:" + std::to_string(echo.port());
    EXPECT_TRUE(client_->hasLog("Local port [::1]:" + std::to_string(local) + " forwarding to " +
                                destination + " enabled"))
        << client_->logs();
    EXPECT_TRUE(client_->hasLog("Remote port forwarding from localhost:" + std::to_string(remote) + " to " +
                                destination + " enabled"))
        << client_->logs();

    const std::string data = randomBytes(256 * 1024);
    for (bool v6 : {false, true}) {
        SCOPED_TRACE(v6 ? "IPv6" : "IPv4");
        EXPECT_TRUE(throughForward(local, data, v6) == data);
        EXPECT_TRUE(throughForward(socks, data, v6, sshtest::socks5Connect(echo.port())) == data);
    }
    // This machine's "localhost" is 127.0.0.1 alone, so the server listens there.
    EXPECT_TRUE(throughForward(remote, data, false) == data);
    stop(forwarding);
}

TEST_F(TrelkSshForwarding, AllInterfaceRulesAndAcceptAllListenForOtherHosts)
{
    EchoServer echo;
    const int all = freePort(), bare = freePort(), bareAll = freePort();
    ForwardingSettings settings;
    settings.rules =
        rulesOf({record(kit::ForwardingKind::local, kit::ForwardingBind::allBoth, all, echo.port())});
    settings.rules.push_back(
        trelk::parseForwardingRule("-L", std::to_string(bare) + ":127.0.0.1:" + std::to_string(echo.port())));
    std::unique_ptr<ssh::Forwarding> forwarding = start(settings);
    ASSERT_TRUE(forwarding);

    ForwardingSettings acceptAll;
    acceptAll.localAcceptAll = true;
    acceptAll.rules = {trelk::parseForwardingRule("-L", std::to_string(bareAll) +
                                                            ":127.0.0.1:" + std::to_string(echo.port()))};
    std::unique_ptr<ssh::Forwarding> open = start(acceptAll);
    ASSERT_TRUE(open);

    std::vector<std::string> listening;
    for (const auto *f : {forwarding.get(), open.get()})
        for (const ssh::ForwardStatus &s : f->status()) {
            EXPECT_EQ(s.ok, true) << s.listen << ": " << s.error;
            listening.push_back(s.listen);
        }
    auto at = [](const std::string &address, int port) { return address + ":" + std::to_string(port); };
    EXPECT_EQ(listening,
              (std::vector<std::string>{at("0.0.0.0", all), at("[::]", all), at("127.0.0.1", bare),
                                        at("[::1]", bare), at("0.0.0.0", bareAll), at("[::]", bareAll)}));

    // Reached through an interface address, as from another host: only the open listeners answer.
    for (int family : {AF_INET, AF_INET6}) {
        std::optional<std::string> address = interfaceAddress(family);
        if (!address)
            continue;
        SCOPED_TRACE(*address);
        EXPECT_EQ(echoFrom(*address, all), "ping");
        EXPECT_EQ(echoFrom(*address, bareAll), "ping");
        EXPECT_EQ(echoFrom(*address, bare).substr(0, 9), "<connect:");
    }
    EXPECT_EQ(echoFrom("127.0.0.1", bare), "ping");
    EXPECT_EQ(echoFrom("::1", bare), "ping");
    stop(open);
    stop(forwarding);
}

TEST_F(TrelkSshForwarding, ListenersThatCannotStartAreReportedAsFailedOrRefused)
{
    // A port held on the IPv4 loopback: neither we nor the server (on this machine) can take it.
    uint16_t held = 0;
    int busy = holdLoopbackPort(held);
    ASSERT_GE(busy, 0);
    const std::string port = std::to_string(held);

    ForwardingSettings settings;
    for (auto [option, text] : {std::pair{"-L", "127.0.0.1:" + port + ":127.0.0.1:80"},
                                {"-D", "127.0.0.1:" + port},
                                {"-R", "127.0.0.1:" + port + ":127.0.0.1:80"},
                                {"-L", "nowhere.invalid:" + port + ":127.0.0.1:80"}})
        settings.rules.push_back(trelk::parseForwardingRule(option, text));
    std::unique_ptr<ssh::Forwarding> forwarding = start(settings);
    ASSERT_TRUE(forwarding);

    for (const std::string &line :
         {"Local port 127.0.0.1:" + port + " forwarding to 127.0.0.1:80 failed: ",
          "Local port 127.0.0.1:" + port + " SOCKS dynamic forwarding failed: ",
          "Local port nowhere.invalid:" + port + " forwarding to 127.0.0.1:80 failed: "})
        EXPECT_TRUE(client_->hasLog(line)) << line << "\n" << client_->logs();
    EXPECT_TRUE(client_->hasLog("Remote port forwarding from 127.0.0.1:" + port + " to 127.0.0.1:80 refused"))
        << client_->logs();
    EXPECT_EQ(startedLines("Local ", "forwarding to"), 0);
    EXPECT_EQ(startedLines("Remote ", "enabled"), 0);
    stop(forwarding);
    close(busy);
}

TEST_F(TrelkSshForwarding, NoAgentRelayWithoutForwardingOrWithoutAnAgentSocket)
{
    EXPECT_FALSE(trelk::startAgentForwarding(client_->connection(), {false, "/run/agent.sock"}));
    EXPECT_FALSE(client_->hasLog("Agent forwarding"));
    EXPECT_FALSE(trelk::startAgentForwarding(client_->connection(), {true, ""}));
    EXPECT_TRUE(client_->hasLog("Agent forwarding is not possible: no agent socket (SSH_AUTH_SOCK) is set"));
}

// The server signs through the forwarded agent, then no longer once its keys are removed, and
// a stopped agent is not replaced by anything: the server finds no agent at all.
TEST_F(TrelkSshForwarding, TheServerSeesTheForwardedAgentAsItIsNow)
{
    test_support::AgentProcess agent;
    TempDir dir;
    const std::string removed = dir.file("removed"), stopped = dir.file("stopped");
    const std::string pub = agent.publicKeyPath();
    auto waitFile = [](const std::string &f) { return "while ! test -f '" + f + "'; do sleep 0.05; done; "; };
    ssh::SessionSpec spec;
    spec.start = ssh::SessionSpec::Start::exec;
    spec.command = "ssh-add -T '" + pub + "' && echo FIRST_SIGN_OK; " + waitFile(removed) +
                   "if ssh-add -T '" + pub +
                   "'; then echo SECOND_SIGN_OK; else echo SECOND_SIGN_DENIED; fi; " + waitFile(stopped) +
                   "ssh-add -l; echo LIST_STATUS=$?";

    std::unique_ptr<ssh::AgentRelay> relay =
        trelk::startAgentForwarding(client_->connection(), {true, agent.socket()});
    ASSERT_TRUE(relay);
    client_->pollGroup().add(relay.get());
    spec.forwardAgent = true;

    std::string out;
    bool closed = false;
    ssh::SessionChannel::Callbacks callbacks;
    callbacks.output = [&](ssh::ByteView d, bool) { out.append(ssh::asText(d)); };
    callbacks.closed = [&] { closed = true; };
    ssh::SessionChannel session(client_->connection(), spec, callbacks);
    auto shows = [&](const std::string &text) {
        return client_->runUntil([&] { return out.find(text) != std::string::npos || closed; }, 30000) &&
               out.find(text) != std::string::npos;
    };

    ASSERT_TRUE(shows("FIRST_SIGN_OK")) << out << client_->logs();
    ASSERT_EQ(agent.removeAllKeys(), 0);
    writeFile(removed, "");
    ASSERT_TRUE(shows("SECOND_SIGN_DENIED")) << out << client_->logs();
    agent.stop();
    writeFile(stopped, "");
    ASSERT_TRUE(shows("LIST_STATUS=")) << out;
    EXPECT_EQ(out.find("LIST_STATUS=0"), std::string::npos) << out;
    EXPECT_EQ(out.find(agent.fingerprint()), std::string::npos) << out;
    EXPECT_GE(relay->refused(), 1u);
    EXPECT_TRUE(client_->hasLog("Agent forwarding: cannot reach the local agent")) << client_->logs();
    client_->runUntil([&] { return closed; });
    client_->pollGroup().remove(relay.get());
}

} // namespace
