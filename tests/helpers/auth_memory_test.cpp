/*
 * The authentication layer fed crafted server messages in memory (over a transport that holds
 * what is sent): messages out of place and malformed ones end the connection as protocol errors,
 * an acceptance of a key never offered is refused, too many questions give the method up, and
 * peer texts (the banner, the questions, the method names) are sanitised. Also the agent
 * protocol's message coding and the agent client's word for an agent that answers nothing, its
 * wait timed by a loop or its own poll interrupted by signals.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "../shared/hostile_text.h"
#include "bytes/base64.h"
#include "ssh/agent/agent_client.h"
#include "ssh/auth/authenticator.h"
#include "ssh/auth/identity.h"
#include "support/sshd_server.h"

namespace {

using namespace ssh;

SecretBytes packet(uint8_t type, const std::function<void(SecretWriter &)> &body = nullptr)
{
    SecretBytes m;
    SecretWriter w(m);
    w.u8(type);
    if (body)
        body(w);
    return m;
}

SecretBytes serviceAccept()
{
    return packet(6, [](SecretWriter &w) { w.string("ssh-userauth"); });
}

SecretBytes failure(std::vector<std::string> methods, bool partial = false)
{
    return packet(51, [&](SecretWriter &w) {
        w.nameList(methods);
        w.boolean(partial);
    });
}

SecretBytes infoRequest(uint32_t prompts, std::string_view name = "n", std::string_view instruction = "i")
{
    return packet(60, [&](SecretWriter &w) {
        w.string(name);
        w.string(instruction);
        w.string("");
        w.u32(prompts);
        for (uint32_t i = 0; i < prompts; i++) {
            w.string("Q: ");
            w.boolean(false);
        }
    });
}

struct Harness {
    Transport transport{TransportConfig{}};
    std::vector<PromptRequest> prompts;
    std::vector<std::string> logs, banners;
    std::unique_ptr<Authenticator> auth;

    explicit Harness(AuthConfig c = {})
    {
        c.user = "u";
        c.host = "h";
        c.prompt = [this](const PromptRequest &r) { prompts.push_back(r); };
        c.log = [this](std::string l) { logs.push_back(std::move(l)); };
        c.banner = [this](std::string b) { banners.push_back(std::move(b)); };
        auth = std::make_unique<Authenticator>(transport, std::move(c));
        auth->start();
    }
    void feed(const SecretBytes &p) { auth->handle(p); }
    // The transport's closing event, when the layer ended the connection.
    std::optional<event::Closed> closed()
    {
        while (auto e = transport.nextEvent())
            if (auto *c = std::get_if<event::Closed>(&*e))
                return *c;
        return std::nullopt;
    }
};

TEST(AuthMemory, MessagesOutOfPlaceOrMalformedAreProtocolErrors)
{
    struct Case {
        const char *what;
        std::vector<SecretBytes> script;
    };
    std::vector<Case> cases;
    cases.push_back({"success before the service is accepted", {packet(52)}});
    cases.push_back(
        {"another service accepted", {packet(6, [](SecretWriter &w) { w.string("ssh-connection"); })}});
    cases.push_back({"method message after none", {serviceAccept(), infoRequest(0)}});
    cases.push_back({"failure with trailing bytes", {serviceAccept(), packet(51, [](SecretWriter &w) {
                                                         w.nameList({"password"});
                                                         w.boolean(false);
                                                         w.u8(0);
                                                     })}});
    cases.push_back(
        {"success with trailing bytes", {serviceAccept(), packet(52, [](SecretWriter &w) { w.u8(1); })}});
    cases.push_back({"an unknown message", {serviceAccept(), packet(70)}});
    cases.push_back({"a truncated banner", {packet(53, [](SecretWriter &w) { w.u32(100); })}});
    for (auto &c : cases) {
        Harness h;
        for (auto &p : c.script)
            h.feed(p);
        EXPECT_EQ(h.auth->status(), AuthStatus::failed) << c.what;
        auto closed = h.closed();
        ASSERT_TRUE(closed) << c.what;
        EXPECT_EQ(closed->error, Error::protocol) << c.what;
    }
}

TEST(AuthMemory, AcceptanceOfAKeyNotOfferedIsRefused)
{
    sshtest::TempDir dir;
    ASSERT_EQ(sshtest::run("ssh-keygen -q -t ed25519 -N '' -f " + dir.file("k")), 0);
    ASSERT_EQ(sshtest::run("ssh-keygen -q -t ed25519 -N '' -f " + dir.file("other")), 0);
    AuthConfig c;
    c.methods = {AuthMethod::publicKey};
    c.keyFiles = {{dir.file("k"), ""}};
    Harness h(c);
    h.feed(serviceAccept());
    h.feed(failure({"publickey"}));
    std::string other = sshtest::readFile(dir.file("other.pub"));
    auto blob = common::base64DecodeSecret(other.substr(12, other.find(' ', 12) - 12));
    ASSERT_TRUE(blob);
    h.feed(packet(60, [&](SecretWriter &w) {
        w.string("ssh-ed25519");
        w.string(blob->view());
    }));
    EXPECT_EQ(h.auth->status(), AuthStatus::failed);
    auto closed = h.closed();
    ASSERT_TRUE(closed);
    EXPECT_NE(closed->message.find("accepted a key that was not offered"), std::string::npos)
        << closed->message;
}

TEST(AuthMemory, TooManyQuestionsGiveKeyboardInteractiveUpAndTextsAreSanitised)
{
    AuthConfig c;
    c.methods = {AuthMethod::keyboardInteractive, AuthMethod::password};
    Harness h(c);
    h.feed(packet(53, [](SecretWriter &w) {
        w.string("Hello\x1b[2J\r\nworld\x07\n");
        w.string("");
    }));
    ASSERT_EQ(h.banners.size(), 1u);
    EXPECT_EQ(h.banners[0], "Hello?[2J\nworld?\n");
    h.feed(serviceAccept());
    h.feed(failure({"keyboard-interactive", "password"}));
    h.feed(infoRequest(static_cast<uint32_t>(maxPrompts) + 1));
    // Given up for the password prompt, with nothing asked of the 17 questions.
    ASSERT_EQ(h.prompts.size(), 1u);
    EXPECT_EQ(h.prompts[0].kind, PromptKind::password);
    EXPECT_EQ(h.auth->status(), AuthStatus::inProgress);

    Harness k(c);
    k.feed(serviceAccept());
    k.feed(failure({"keyboard-interactive"}));
    k.feed(infoRequest(1, "Na\x1bme", "line one\nline\x1b two"));
    ASSERT_EQ(k.prompts.size(), 1u);
    EXPECT_EQ(k.prompts[0].name, "Na?me");
    EXPECT_EQ(k.prompts[0].instruction, "line one\nline? two");
    // A reply of the wrong size is a cancellation, never a short answer sent.
    std::vector<SecretBytes> none;
    k.auth->answer(std::move(none));
    EXPECT_EQ(k.auth->status(), AuthStatus::cancelled);
}

TEST(AuthMemory, NoMethodLeftEndsWithTheServersList)
{
    Harness h;
    h.feed(serviceAccept());
    h.feed(failure({"hostbased", "gssapi-with-mic"}));
    EXPECT_EQ(h.auth->status(), AuthStatus::failed);
    EXPECT_EQ(h.auth->failure(),
              "No more authentication methods to try (the server allows: hostbased,gssapi-with-mic)");
    EXPECT_FALSE(h.closed());
}

TEST(AuthMemory, TheServersMethodNamesAreShownSafely)
{
    for (const auto &c : test_support::hostileTexts()) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.feed(serviceAccept());
        h.feed(failure({"hostbased", c.text}, true));
        EXPECT_EQ(h.auth->status(), AuthStatus::failed);
        const std::string shown = "hostbased," + c.shown;
        EXPECT_NE(std::find(h.logs.begin(), h.logs.end(), "Partial success; the server wants more: " + shown),
                  h.logs.end());
        EXPECT_EQ(h.auth->failure(),
                  "No more authentication methods to try (the server allows: " + shown + ")");
        for (const std::string &line : h.logs)
            test_support::expectPlainText(line);
    }
}

TEST(AuthMemory, RsaSignatureFollowsTheServersListAndCertificatesFollowTheKey)
{
    sshtest::TempDir dir;
    ASSERT_EQ(sshtest::run("ssh-keygen -q -t rsa -b 2048 -N '' -f " + dir.file("rsa")), 0);
    ASSERT_EQ(sshtest::run("ssh-keygen -q -t ecdsa -N '' -f " + dir.file("ec")), 0);
    ASSERT_EQ(sshtest::run("ssh-keygen -q -s " + dir.file("ec") + " -I x -V +1h " + dir.file("rsa.pub") +
                           " " + dir.file("ec.pub")),
              0);
    // With a certificate file, the first identity is the certificate.
    auto first = [](const std::string &key, const std::string &cert) {
        return keyFileIdentities({key, cert}, [](std::string) {}).front();
    };
    Identity rsa = first(dir.file("rsa"), "");
    Identity rsa_cert = first(dir.file("rsa"), dir.file("rsa-cert.pub"));
    Identity ec_cert = first(dir.file("ec"), dir.file("ec-cert.pub"));
    ASSERT_TRUE(rsa_cert.certificate && ec_cert.certificate);
    struct Case {
        const Identity *id;
        std::vector<std::string> server;
        const char *announce, *sign;
    };
    const Case cases[] = {
        {&rsa, {}, "ssh-rsa", "ssh-rsa"}, // no extension list
        {&rsa, {"ssh-ed25519", "rsa-sha2-256"}, "rsa-sha2-256", "rsa-sha2-256"},
        {&rsa, {"rsa-sha2-256", "rsa-sha2-512"}, "rsa-sha2-512", "rsa-sha2-512"},
        {&rsa, {"ssh-ed25519"}, "ssh-rsa", "ssh-rsa"},
        {&rsa_cert, {"rsa-sha2-256"}, "rsa-sha2-256-cert-v01@openssh.com", "rsa-sha2-256"},
        {&rsa_cert, {}, "ssh-rsa-cert-v01@openssh.com", "ssh-rsa"},
        {&ec_cert, {"rsa-sha2-512"}, "ecdsa-sha2-nistp256-cert-v01@openssh.com", "ecdsa-sha2-nistp256"},
    };
    for (const auto &c : cases) {
        auto choice = chooseSignature(*c.id, c.server);
        ASSERT_TRUE(choice) << c.announce;
        EXPECT_EQ(choice->announce, c.announce);
        EXPECT_EQ(choice->sign, c.sign);
    }
}

TEST(AgentMessage, RequestsAndRepliesAreCodedAndCheckedExactly)
{
    EXPECT_EQ(agent_message::requestIdentities(), (Bytes{0, 0, 0, 1, 11}));
    EXPECT_EQ(agent_message::signFlags("rsa-sha2-512"), 4u);
    EXPECT_EQ(agent_message::signFlags("rsa-sha2-256-cert-v01@openssh.com"), 2u);
    EXPECT_EQ(agent_message::signFlags("ssh-rsa"), 0u);
    EXPECT_EQ(agent_message::signFlags("ssh-ed25519"), 0u);
    Bytes req = agent_message::signRequest(Bytes{1, 2}, Bytes{3}, "rsa-sha2-256");
    EXPECT_EQ(req, (Bytes{0, 0, 0, 16, 13, 0, 0, 0, 2, 1, 2, 0, 0, 0, 1, 3, 0, 0, 0, 2}));

    Bytes answer;
    Writer w(answer);
    w.u8(12);
    w.u32(1);
    w.string(Bytes{9, 9});
    w.string("comment");
    auto ids = agent_message::parseIdentities(answer);
    ASSERT_TRUE(ids);
    ASSERT_EQ(ids->size(), 1u);
    EXPECT_EQ((*ids)[0].comment, "comment");
    Bytes trailing = answer;
    trailing.push_back(0);
    EXPECT_FALSE(agent_message::parseIdentities(trailing));
    Bytes overcount = answer;
    overcount[4] = 2; // claims two identities, holds one
    EXPECT_FALSE(agent_message::parseIdentities(overcount));
    EXPECT_FALSE(agent_message::parseIdentities(Bytes{5}));
    EXPECT_FALSE(agent_message::parseSignature(Bytes{5}));
    EXPECT_EQ(agent_message::parseSignature(Bytes{14, 0, 0, 0, 1, 7}), (Bytes{7}));
}

TEST(AgentMessage, UnreachableAgentIsReportedNotFatal)
{
    sshtest::TempDir dir;
    AgentClient agent(dir.file("no-such.sock"));
    EXPECT_FALSE(agent.list());
    EXPECT_NE(agent.problem().find("cannot connect to the agent"), std::string::npos);
}

// An agent that takes the request and answers nothing: its connections wait in the listener's
// backlog, never read.
class SilentAgent {
public:
    SilentAgent() : path_(dir_.file("silent.sock")), listener_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path_.copy(address.sun_path, sizeof address.sun_path - 1);
        listening_ = bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
                     listen(listener_, 4) == 0;
    }
    ~SilentAgent() { close(listener_); }
    SilentAgent(const SilentAgent &) = delete;
    SilentAgent &operator=(const SilentAgent &) = delete;

    bool listening() const { return listening_; }
    const std::string &path() const { return path_; }

private:
    sshtest::TempDir dir_;
    std::string path_;
    int listener_;
    bool listening_ = false;
};

const AgentTimeouts kOneSecond{std::chrono::milliseconds(1000), std::chrono::seconds(1)};

// The wait a poll loop gives ends when its timer is due, not before: the sentence then tells of
// the time it gave the agent, whatever fraction of a millisecond the deadline fell on.
TEST(AgentMessage, AnAgentThatTakesTheRequestAndAnswersNothingIsReportedWithItsTime)
{
    SilentAgent silent;
    ASSERT_TRUE(silent.listening());
    const auto asLoopTimer = [](int, short, std::chrono::milliseconds timeout) {
        std::this_thread::sleep_for(timeout);
        return false;
    };
    for (int round = 0; round < 3; round++) {
        AgentClient agent(silent.path(), kOneSecond, asLoopTimer);
        EXPECT_FALSE(agent.list());
        EXPECT_EQ(agent.problem(), "the agent did not answer within 1 s");
    }
}

std::atomic<int> alarmsCaught{0};

void countAlarm(int) { alarmsCaught.fetch_add(1); }

// The client's own wait, poll, interrupted over and over by a timer whose period is no whole
// number of milliseconds: each wait after an interruption still runs to the deadline, so the
// sentence again tells of the time the agent had.
TEST(AgentMessage, AnInterruptedWaitStillRunsToItsDeadline)
{
    SilentAgent silent;
    ASSERT_TRUE(silent.listening());
    struct sigaction action {};
    action.sa_handler = countAlarm; // no SA_RESTART: poll returns EINTR
    sigemptyset(&action.sa_mask);
    struct sigaction saved {};
    ASSERT_EQ(sigaction(SIGALRM, &action, &saved), 0);
    const itimerval every{{0, 7700}, {0, 7700}}, stopped{};
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE(round);
        AgentClient agent(silent.path(), kOneSecond);
        const int before = alarmsCaught.load();
        ASSERT_EQ(setitimer(ITIMER_REAL, &every, nullptr), 0);
        EXPECT_FALSE(agent.list());
        setitimer(ITIMER_REAL, &stopped, nullptr);
        EXPECT_GT(alarmsCaught.load() - before, 10); // about 130 in the second
        EXPECT_EQ(agent.problem(), "the agent did not answer within 1 s");
    }
    sigaction(SIGALRM, &saved, nullptr);
}

} // namespace
