/*
 * The connection layer against OpenSSH sshd on 127.0.0.1: shells and commands on session
 * channels (pseudo-terminal, window change, exit status and signal, standard error,
 * environment), local, remote and dynamic forwarding with 4 MiB byte-identical both ways,
 * agent forwarding to a real ssh-agent, and a listener that cannot bind. One poll loop drives
 * everything while helper threads play the local programs.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <memory>

#include "ssh/connection/agent_relay.h"
#include "ssh/connection/forwarding.h"
#include "ssh/connection/session_channel.h"
#include "../shared/ssh_agent_process.h"
#include "support/shared_sshd_test.h"
#include "support/sshd_server.h"
#include "support/tcp_peers.h"
#include "support/test_client.h"

namespace {

using namespace sshtest;
using ssh::SessionSpec;

constexpr size_t kTransfer = 4u << 20;

class SshdConnection : public SharedSshdLoginTest {
protected:
    static void SetUpTestSuite() { server_ = new SshdServer({}, "AcceptEnv KESTRUNE_*\n"); }

    struct Result {
        std::string out, err;
        bool started = false, closed = false;
        std::optional<uint32_t> status;
        std::optional<ssh::ExitSignal> signal;
    };

    // Runs a session to its end; input, if any, is sent once it started, followed by EOF.
    Result run(SessionSpec spec, const std::string &input = "",
               const std::function<void(ssh::SessionChannel &)> &on_start = nullptr,
               std::optional<bool> *break_result = nullptr)
    {
        Result r;
        ssh::SessionChannel::Callbacks cb;
        if (break_result)
            cb.breakResult = [=](bool ok) { *break_result = ok; };
        cb.output = [&](ssh::ByteView d, bool is_stderr) {
            (is_stderr ? r.err : r.out).append(ssh::asText(d));
        };
        cb.started = [&](bool ok) { r.started = ok; };
        cb.closed = [&] { r.closed = true; };
        ssh::SessionChannel s(client_->connection(), std::move(spec), cb);
        bool sent = false;
        client_->runUntil(
            [&] {
                if (r.started && !sent) {
                    sent = true;
                    if (on_start)
                        on_start(s);
                    s.write(ssh::asBytes(input));
                    if (!input.empty())
                        s.sendEof();
                }
                return r.closed;
            },
            60000);
        r.status = s.exitStatus();
        r.signal = s.exitSignal();
        return r;
    }

    static SessionSpec exec(std::string command, bool pty = false)
    {
        SessionSpec spec;
        spec.start = SessionSpec::Start::exec;
        spec.command = std::move(command);
        if (pty)
            spec.pty = ssh::PtyRequest{};
        return spec;
    }

    // Runs the loop until a helper thread's result is ready.
    std::string waitFor(std::future<std::string> &f, int timeout_ms = 60000)
    {
        client_->runUntil([&] { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                          timeout_ms);
        if (f.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return "<never finished>";
        return f.get();
    }
};

TEST_F(SshdConnection, ShellOnPseudoTerminalSeesWindowChangeAndBreak)
{
    SessionSpec spec;
    spec.pty = ssh::PtyRequest{"xterm", 80, 24, 0, 0, {{53 /* ECHO */, 0}}};
    std::optional<bool> broke;
    auto r = run(
        spec, "stty size; exit\n",
        [&](ssh::SessionChannel &s) {
            s.windowChange(132, 43);
            s.sendBreak(100);
        },
        &broke);
    ASSERT_TRUE(r.closed) << client_->logs();
    EXPECT_NE(r.out.find("43 132"), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 0u);
    EXPECT_EQ(broke, true);
}

TEST_F(SshdConnection, ExecReportsStatusSignalStandardErrorAndEnvironment)
{
    auto status = run(exec("echo out; echo err >&2; exit 3"));
    ASSERT_TRUE(status.closed);
    EXPECT_EQ(status.out, "out\n");
    EXPECT_EQ(status.err, "err\n");
    EXPECT_EQ(status.status, 3u);
    EXPECT_FALSE(status.signal);

    auto killed = run(exec("kill -TERM $$"));
    ASSERT_TRUE(killed.closed);
    ASSERT_TRUE(killed.signal);
    EXPECT_EQ(killed.signal->name, "TERM");
    EXPECT_FALSE(killed.status);

    SessionSpec env = exec("printf %s \"$KESTRUNE_TEST\"");
    env.env = {{"KESTRUNE_TEST", "passed through"}};
    EXPECT_EQ(run(env).out, "passed through");

    // Input reaches the command and EOF ends it.
    EXPECT_EQ(run(exec("wc -c"), std::string(100000, 'x')).out.find("100000"), 0u);
}

TEST_F(SshdConnection, StandardInputIsATerminalOnlyWithAPseudoTerminal)
{
    const std::string probe = "test -t 0 && echo tty || echo notty";
    EXPECT_EQ(run(exec(probe)).out, "notty\n");
    EXPECT_EQ(run(exec(probe, true)).out, "tty\r\n");
}

TEST_F(SshdConnection, LocalForwardCarriesFourMebibytesBothWays)
{
    EchoServer echo;
    ssh::Forwarding fwd(client_->connection());
    client_->pollGroup().add(&fwd);
    fwd.addLocal("127.0.0.1", 0, "127.0.0.1", static_cast<uint16_t>(echo.port()));
    ASSERT_EQ(fwd.status().size(), 1u);
    ASSERT_EQ(fwd.status()[0].ok, true) << fwd.status()[0].error;
    const std::string data = randomBytes(kTransfer);
    auto f = std::async(std::launch::async, [&] { return sendAndReceive(fwd.status()[0].port, data); });
    std::string got = waitFor(f);
    EXPECT_EQ(got.size(), data.size()) << got.substr(0, 80);
    EXPECT_TRUE(got == data);
    // The channel closes once both sides are done.
    EXPECT_TRUE(client_->runUntil([&] { return client_->connection().channelCount() == 0; }));
    client_->pollGroup().remove(&fwd);
}

TEST_F(SshdConnection, RemoteForwardCarriesFourMebibytesBothWaysAndCancels)
{
    EchoServer echo;
    ssh::Forwarding fwd(client_->connection());
    client_->pollGroup().add(&fwd);
    size_t rule = fwd.addRemote("127.0.0.1", 0, "127.0.0.1", static_cast<uint16_t>(echo.port()));
    ASSERT_TRUE(client_->runUntil([&] { return fwd.status()[rule].ok.has_value(); }));
    ASSERT_EQ(fwd.status()[rule].ok, true) << client_->logs();
    int port = fwd.status()[rule].port;
    ASSERT_GT(port, 0);
    const std::string data = randomBytes(kTransfer);
    auto f = std::async(std::launch::async, [&] { return sendAndReceive(port, data); });
    std::string got = waitFor(f);
    EXPECT_EQ(got.size(), data.size()) << got.substr(0, 80);
    EXPECT_TRUE(got == data);

    fwd.cancelRemote(rule);
    EXPECT_TRUE(client_->runUntil([&] { return client_->hasLog("cancelled"); })) << client_->logs();
    auto refused = std::async(std::launch::async, [&] { return sendAndReceive(port, "x"); });
    EXPECT_EQ(waitFor(refused).substr(0, 9), "<connect:");
    client_->pollGroup().remove(&fwd);
}

// SOCKS requests: SOCKS5 by address and by name, SOCKS4 by address, SOCKS4a by name.
std::string socks5(const std::string &atyp_and_address, int port)
{
    std::string req = std::string("\x05\x01\x00", 3) + atyp_and_address;
    req += static_cast<char>(port >> 8);
    req += static_cast<char>(port & 0xFF);
    return req;
}

TEST_F(SshdConnection, DynamicForwardSpeaksSocks5AndSocks4)
{
    EchoServer echo;
    ssh::Forwarding fwd(client_->connection());
    client_->pollGroup().add(&fwd);
    fwd.addDynamic("127.0.0.1", 0);
    ASSERT_EQ(fwd.status()[0].ok, true);
    const int socks_port = fwd.status()[0].port;
    const int p = echo.port();
    const std::string port_bytes{static_cast<char>(p >> 8), static_cast<char>(p & 0xFF)};
    struct Case {
        const char *name;
        std::string greeting, greeting_reply, request;
        size_t reply_size;
        std::string reply_prefix;
    } cases[] = {
        {"socks5 ipv4", std::string("\x05\x01\x00", 3), std::string("\x05\x00", 2),
         socks5(std::string("\x01\x7f\x00\x00\x01", 5), p), 10, std::string("\x05\x00", 2)},
        {"socks5 name", std::string("\x05\x02\x02\x00", 4), std::string("\x05\x00", 2),
         socks5("\x03\x09localhost", p), 10, std::string("\x05\x00", 2)},
        {"socks4", "", "",
         std::string("\x04\x01", 2) + port_bytes + std::string("\x7f\x00\x00\x01user\x00", 9), 8,
         std::string("\x00\x5a", 2)},
        {"socks4a", "", "",
         std::string("\x04\x01", 2) + port_bytes + std::string("\x00\x00\x00\x01\x00localhost\x00", 15), 8,
         std::string("\x00\x5a", 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = randomBytes(256 * 1024);
        auto handshake = [&](int fd) {
            if (!c.greeting.empty() && (!writeAll(fd, c.greeting) || readExact(fd, 2) != c.greeting_reply))
                return false;
            return writeAll(fd, c.request) && readExact(fd, c.reply_size).substr(0, 2) == c.reply_prefix;
        };
        auto f = std::async(std::launch::async, [&] { return sendAndReceive(socks_port, data, handshake); });
        std::string got = waitFor(f);
        EXPECT_TRUE(got == data) << got.substr(0, 80);
    }

    // A destination nobody listens on is refused in SOCKS terms.
    int dead = freePort();
    auto refused = std::async(std::launch::async, [&] {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(socks_port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        writeAll(fd, std::string("\x05\x01\x00", 3) + socks5(std::string("\x01\x7f\x00\x00\x01", 5), dead));
        std::string reply = readExact(fd, 2);
        reply += readExact(fd, 10);
        close(fd);
        return reply;
    });
    std::string reply = waitFor(refused);
    ASSERT_EQ(reply.size(), 12u);
    EXPECT_EQ(reply[3], '\x01') << testing::PrintToString(reply); // general failure
    client_->pollGroup().remove(&fwd);
}

TEST_F(SshdConnection, AgentForwardingListsTheLocalAgentsKeys)
{
    test_support::AgentProcess agent;
    ASSERT_EQ(agent.fingerprint().substr(0, 7), "SHA256:");
    SessionSpec spec = exec("ssh-add -l");
    spec.forwardAgent = true;
    {
        ssh::AgentRelay relay(client_->connection(), agent.socket());
        client_->pollGroup().add(&relay);
        auto r = run(spec);
        client_->pollGroup().remove(&relay);
        EXPECT_NE(r.out.find(agent.fingerprint()), std::string::npos) << r.out << r.err << client_->logs();
        EXPECT_NE(r.out.find("forwarded-key"), std::string::npos) << r.out;
        EXPECT_EQ(r.status, 0u);
    }
    // Without the relay the server's agent channel is refused and the command finds no agent.
    auto none = run(spec);
    ASSERT_TRUE(none.closed);
    EXPECT_NE(none.status, 0u);
    EXPECT_EQ(none.out.find(agent.fingerprint()), std::string::npos);
    EXPECT_TRUE(client_->hasLog("Refused a channel of type \"auth-agent@openssh.com\"")) << client_->logs();
}

TEST_F(SshdConnection, ListenerThatCannotBindIsReportedWhileOthersWork)
{
    EchoServer echo;
    // Hold a port on the IPv4 loopback only: the IPv6 listener of the same rule still binds.
    uint16_t port = 0;
    int busy = holdLoopbackPort(port);
    ASSERT_GE(busy, 0);

    ssh::Forwarding fwd(client_->connection());
    client_->pollGroup().add(&fwd);
    fwd.addLocal("localhost", port, "127.0.0.1", static_cast<uint16_t>(echo.port()));
    fwd.addLocal("127.0.0.1", 0, "127.0.0.1", static_cast<uint16_t>(echo.port()));
    const auto &s = fwd.status();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].ok, false);
    EXPECT_EQ(s[0].listen, "127.0.0.1:" + std::to_string(port));
    EXPECT_NE(s[0].error.find("in use"), std::string::npos) << s[0].error;
    EXPECT_EQ(s[1].ok, true) << s[1].error;
    EXPECT_EQ(s[1].listen, "[::1]:" + std::to_string(port));
    EXPECT_EQ(s[2].ok, true);
    EXPECT_TRUE(client_->hasLog("Local port 127.0.0.1:" + std::to_string(port) +
                                " forwarding to 127.0.0.1:" + std::to_string(echo.port()) + " failed"))
        << client_->logs();

    for (auto [p, v6] : {std::pair<int, bool>{port, true}, {s[2].port, false}}) {
        auto f = std::async(std::launch::async,
                            [&, p = p, v6 = v6] { return sendAndReceive(p, "hello", nullptr, v6); });
        EXPECT_EQ(waitFor(f), "hello");
    }
    close(busy);
    client_->pollGroup().remove(&fwd);
}

} // namespace
