/*
 * trelk through TCP proxies: HTTP CONNECT and SOCKS5 with credentials asked over a real event
 * channel (kit's application end) and answered, rejected or cancelled, SOCKS4A, refusals, replies
 * outside each proxy's protocol, which hosts bypass the proxy, the stored local proxy command (a
 * Ctrl-C during a connect through it ending vosk and lurne), and SIGHUP, the channel's end or the
 * proxy's own end or bytes while a prompt is open, and a window resized meanwhile, which a Telnet
 * server behind is told.
 */
#include "support/sshd_server.h"
#include "support/trelk_harness.h"

#include "bytes/base64.h"
#include "kit/records/transport_overrides.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <variant>

namespace {

using trelktest::HelperProcess;
using trelktest::PeerServer;
using trelktest::TrelkProcess;

std::string unhex(const std::string &text)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

TrelkProcess::Environment proxied(kit::ProxyMethod method, int port,
                                  std::optional<std::string> exclusions = {}, bool includeLocalhost = true)
{
    kit::ProxyOptions proxy;
    proxy.method = method;
    proxy.host = "127.0.0.1";
    proxy.port = port;
    proxy.includeLocalhost = includeLocalhost;
    proxy.excludeHosts = exclusions;
    kit::TransportOverrides t;
    t.proxy = proxy;
    t.localEcho = 1;
    t.localEdit = 1;
    return {{"TIDEWELL_TRANSPORT_OPTIONS", *t.encodedValue()}, {"TIDEWELL_NATIVE_AUTH", "1"}};
}

std::vector<std::string> rawTo(const std::string &host, int port)
{
    return {"-raw", "-P", std::to_string(port), host};
}

// Answers every authentication request with `answers` (nothing: cancel) and keeps the request.
struct Prompter {
    std::optional<std::vector<std::string>> answers;
    std::vector<kit::SSHAuthenticationRequest> seen;
    void operator()(const kit::HelperMessage &message, kit::HelperEventChannel &channel)
    {
        auto *request = std::get_if<kit::SSHAuthenticationRequest>(&message.value);
        if (!request)
            return;
        seen.push_back(*request);
        if (answers)
            channel.respond(request->response(std::span<const std::string>(*answers)));
        else
            channel.respond(request->response(std::nullopt));
    }
};

bool hasEventLine(const HelperProcess &helper, const std::string &text)
{
    for (const auto &m : helper.messages())
        if (auto *e = std::get_if<kit::HelperMessage::Event>(&m.value); e && e->text == text)
            return true;
    return false;
}

void expectProxyPrompt(const Prompter &prompter, int port)
{
    ASSERT_EQ(prompter.seen.size(), 1u);
    const auto &r = prompter.seen[0];
    EXPECT_EQ(r.scope, kit::SSHAuthenticationRequest::Scope::proxy);
    ASSERT_EQ(r.prompts.size(), 2u);
    EXPECT_TRUE(r.prompts[0].echo); // user name
    EXPECT_FALSE(r.prompts[1].echo); // password
    EXPECT_NE((r.name + r.instruction).find("127.0.0.1:" + std::to_string(port)), std::string::npos);
}

TEST(TrelkProxy, HttpConnectAsksForCredentialsAfter407)
{
    PeerServer proxy("http-proxy", {"--user", "alice", "--password", "s3cret"});
    Prompter prompter{std::vector<std::string>{"alice", "s3cret"}, {}};
    TrelkProcess trelk(rawTo("example.test", 4444), proxied(kit::ProxyMethod::http, proxy.port()), true);
    trelk.onMessage = std::ref(prompter);
    EXPECT_EQ(trelk.waitExit(), 0);
    EXPECT_NE(trelk.output().find("through proxy"), std::string::npos);
    expectProxyPrompt(prompter, proxy.port());
    EXPECT_TRUE(
        hasEventLine(trelk, "Connecting to HTTP proxy at 127.0.0.1 port " + std::to_string(proxy.port())));
    auto report = proxy.report();
    ASSERT_EQ(report["requests"].size(), 2u);
    std::string first = report["requests"][0], second = report["requests"][1];
    EXPECT_EQ(first.rfind("CONNECT example.test:4444 HTTP/1.1\r\n", 0), 0u);
    EXPECT_EQ(first.find("Proxy-Authorization"), std::string::npos);
    std::string pair = "alice:s3cret";
    EXPECT_NE(
        second.find("Proxy-Authorization: Basic " +
                    common::base64Encode({reinterpret_cast<const std::uint8_t *>(pair.data()), pair.size()})),
        std::string::npos);
}

TEST(TrelkProxy, RefusalsAreFatal)
{
    struct Case {
        const char *mode;
        kit::ProxyMethod method;
    };
    for (auto c : {Case{"http-proxy", kit::ProxyMethod::http}, Case{"socks5", kit::ProxyMethod::socks5},
                   Case{"socks4", kit::ProxyMethod::socks4}}) {
        SCOPED_TRACE(c.mode);
        PeerServer proxy(c.mode, {"--refuse"});
        TrelkProcess trelk(rawTo("127.0.0.1", 4444), proxied(c.method, proxy.port()), true);
        EXPECT_EQ(trelk.waitExit(), 1);
        EXPECT_NE(trelk.output().find("FATAL ERROR:"), std::string::npos) << trelk.output();
    }
}

TEST(TrelkProxy, Socks5CredentialsAnsweredOrCancelled)
{
    for (bool answer : {true, false}) {
        SCOPED_TRACE(answer ? "answered" : "cancelled");
        PeerServer proxy("socks5", {"--user", "bob", "--password", "pw"});
        Prompter prompter;
        if (answer)
            prompter.answers = std::vector<std::string>{"bob", "pw"};
        TrelkProcess trelk(rawTo("localhost", 2222), proxied(kit::ProxyMethod::socks5, proxy.port()), true);
        trelk.onMessage = std::ref(prompter);
        auto status = trelk.waitExit();
        expectProxyPrompt(prompter, proxy.port());
        auto report = proxy.report();
        EXPECT_EQ(report["methods"], nlohmann::json::array({0, 2}));
        if (answer) {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(report["user"], "bob");
            // Remote DNS: the name goes to the proxy as a domain name.
            EXPECT_EQ(unhex(report["request"]), std::string("\x05\x01\x00\x03\x09localhost\x08\xae", 16));
            EXPECT_NE(trelk.output().find("through socks"), std::string::npos);
        } else {
            EXPECT_EQ(status, 1);
            EXPECT_FALSE(report.contains("user")); // nothing was sent after the cancel
            EXPECT_NE(trelk.output().find("FATAL ERROR:"), std::string::npos);
        }
    }
}

TEST(TrelkProxy, ARejectedSocks5PasswordIsFatalAndNeverAskedAgain)
{
    PeerServer proxy("socks5", {"--user", "bob", "--password", "pw"});
    Prompter prompter{std::vector<std::string>{"bob", "wrong"}, {}};
    TrelkProcess trelk(rawTo("localhost", 2222), proxied(kit::ProxyMethod::socks5, proxy.port()), true);
    trelk.onMessage = std::ref(prompter);
    EXPECT_EQ(trelk.waitExit(), 1);
    expectProxyPrompt(prompter, proxy.port());
    EXPECT_NE(trelk.output().find("FATAL ERROR:"), std::string::npos) << trelk.output();
    EXPECT_NE(trelk.output().find("The SOCKS5 proxy refused the user name and password."), std::string::npos)
        << trelk.output();
    EXPECT_EQ(trelk.output().find("wrong"), std::string::npos);
}

std::string hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes)
        out += std::string{digits[c >> 4], digits[c & 15]};
    return out;
}

const std::string unaskedSentence = "The proxy sent a reply before it was asked.";

// A reply outside the proxy's protocol is the proxy's fault, told as such: never a refusal of the
// password, nor read as a success. Bytes behind the SOCKS5 method choice were sent before the
// credentials were asked for: the user is not asked. An HTTP status line without its reason is
// still HTTP.
TEST(TrelkProxy, AReplyOutsideTheProxysProtocolIsTheProxysFault)
{
    struct Case {
        const char *name;
        kit::ProxyMethod method;
        const char *option; // the fixture's: --reply (SOCKS5: the credentials' status) or --glued
        std::string bytes;
        std::string sentence; // none: the connection is made
        bool asked;
    };
    const std::string notSocks5 = "The SOCKS5 proxy sent a reply that is not SOCKS5.",
                      notSocks4 = "The SOCKS4 proxy sent a reply that is not SOCKS4.",
                      notHttp = "The HTTP proxy sent a reply that is not HTTP.";
    using kit::ProxyMethod;
    const Case cases[] = {
        {"SOCKS5 success of version 5", ProxyMethod::socks5, "--reply", std::string("\x05\x00", 2), notSocks5,
         true},
        {"SOCKS5 failure of version 5", ProxyMethod::socks5, "--reply", "\x05\x01", notSocks5, true},
        {"SOCKS5 bytes behind the method choice", ProxyMethod::socks5, "--glued", "UU", unaskedSentence,
         false},
        {"SOCKS4 success of version 1", ProxyMethod::socks4, "--reply",
         std::string("\x01\x5a\0\0\0\0\0\0", 8), notSocks4, false},
        {"SOCKS4 answered by HTTP", ProxyMethod::socks4, "--reply", "HTTP/1.1 400 Bad Request\r\n\r\n",
         notSocks4, false},
        {"HTTP status of four digits", ProxyMethod::http, "--reply", "HTTP/1.1 2000 OK\r\n\r\n", notHttp,
         false},
        {"HTTP status around a control byte", ProxyMethod::http, "--reply",
         std::string("HTTP/1.1 2") + '\x01' + "00 OK\r\n\r\n", notHttp, false},
        {"HTTP status without a reason", ProxyMethod::http, "--reply",
         "HTTP/1.0 200\r\n\r\nthrough proxy\r\n", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments{c.option, hex(c.bytes)};
        if (c.method == ProxyMethod::socks5)
            arguments.insert(arguments.end(), {"--user", "bob", "--password", "pw"});
        PeerServer proxy(c.method == ProxyMethod::socks5   ? "socks5"
                         : c.method == ProxyMethod::socks4 ? "socks4"
                                                           : "http-proxy",
                         arguments);
        Prompter prompter{std::vector<std::string>{"bob", "pw"}, {}};
        TrelkProcess trelk(rawTo("localhost", 2222), proxied(c.method, proxy.port()), true);
        trelk.onMessage = std::ref(prompter);
        if (c.sentence.empty()) {
            EXPECT_EQ(trelk.waitExit(), 0) << trelk.output();
            EXPECT_NE(trelk.output().find("through proxy"), std::string::npos) << trelk.output();
        } else {
            EXPECT_EQ(trelk.waitExit(), 1) << trelk.output();
            EXPECT_NE(trelk.output().find("FATAL ERROR: " + c.sentence), std::string::npos) << trelk.output();
        }
        EXPECT_EQ(prompter.seen.size(), c.asked ? 1u : 0u);
        EXPECT_EQ(proxy.report().contains("user"), c.asked);
    }
}

TEST(TrelkProxy, Socks4ProxyResolvesNamesWithSocks4A)
{
    PeerServer proxy("socks4");
    TrelkProcess trelk(rawTo("localhost", 23), proxied(kit::ProxyMethod::socks4, proxy.port()));
    EXPECT_EQ(trelk.waitExit(), 0);
    EXPECT_EQ(unhex(proxy.report()["request"]),
              std::string("\x04\x01\x00\x17\x00\x00\x00\x01\x00localhost\x00", 19));
}

TEST(TrelkProxy, ExactExclusionAndLocalhostBypassTheProxyAPrefixDoesNot)
{
    struct Case {
        const char *name;
        std::optional<std::string> exclusions;
        bool includeLocalhost;
        bool proxiedExpected;
    };
    const Case cases[] = {
        {"exact host excluded", "localhost", true, false},
        {"prefix is no match", "local", true, true},
        {"suffix pattern", "*host", true, false},
        {"localhost not included", std::nullopt, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PeerServer proxy("socks5");
        PeerServer direct("raw-burst", {"--count", "7"});
        TrelkProcess trelk(rawTo("localhost", direct.port()),
                           proxied(kit::ProxyMethod::socks5, proxy.port(), c.exclusions, c.includeLocalhost));
        EXPECT_EQ(trelk.waitExit(), 0);
        if (c.proxiedExpected) {
            EXPECT_NE(trelk.output().find("through socks"), std::string::npos);
        } else {
            EXPECT_NE(trelk.output().find("XXXXXXX"), std::string::npos);
        }
    }
}

TEST(TrelkProxy, ALocalProxyCommandFromDefaultSettingsCarriesTheConnection)
{
    sshtest::TempDir storage;
    // Each value arrives as one word however it reads as shell text, and the command holds only
    // the connection (0 and 1) and the terminal (2). The descriptors are listed by ls alone: in a
    // pipeline the shell itself holds the pipe's read end until it has started the second command.
    // SIGINT comes ignored, so the terminal's Ctrl-C is the helper's alone.
    trelktest::writeDefaultSettings(
        storage.path(),
        {"ProxyMethod=5", "ProxyUsername=it's me", "ProxyPort=3128",
         "ProxyTelnetCommand=for a in %host %port %user %proxyport 100%%; do echo \"[$a]\"; done; "
         "ls -l /proc/$$/fd; grep SigIgn /proc/$$/status; read line; echo \"got:$line\""});
    TrelkProcess trelk(rawTo("a b;echo INJECTED", 23), {{"ZIVADURO", storage.path()}});
    ASSERT_TRUE(trelk.waitForOutput(" 2 -> ")) << trelk.output();
    trelk.type("hello\r");
    EXPECT_EQ(trelk.waitExit(), 0) << trelk.output();
    const std::string &out = trelk.output();
    for (const char *word : {"[a b;echo INJECTED]", "[23]", "[it's me]", "[3128]", "[100%]"})
        EXPECT_NE(out.find(word), std::string::npos) << word << " in " << out;
    EXPECT_EQ(out.find("\nINJECTED"), std::string::npos) << out;
    EXPECT_NE(out.find(" 0 -> socket:"), std::string::npos) << out;
    EXPECT_NE(out.find(" 1 -> socket:"), std::string::npos) << out;
    EXPECT_NE(out.find(" 2 -> /dev/pts/"), std::string::npos) << out;
    EXPECT_EQ(out.find(" 3 -> "), std::string::npos) << out;
    EXPECT_NE(out.find("got:hello"), std::string::npos) << out;
    const std::size_t ignored = out.find("SigIgn:");
    ASSERT_NE(ignored, std::string::npos) << out;
    EXPECT_TRUE(std::stoull(out.substr(ignored + 7, 18), nullptr, 16) & (1ull << (SIGINT - 1))) << out;
}

// Ctrl-C during a connect through the local proxy command, which never answers, ends vosk and
// lurne at once as before any connect (the command's ignored SIGINT is its own, never the
// helper's), and the command goes with the helper.
TEST(TrelkProxy, CtrlCDuringAConnectThroughTheProxyCommandEndsTheHelper)
{
    for (const char *program : {"vosk", "lurne"}) {
        SCOPED_TRACE(program);
        sshtest::TempDir storage;
        const std::string started = storage.path() + "/command.pid";
        trelktest::writeDefaultSettings(storage.path(), {"ProxyMethod=5", "ProxyTelnetCommand=echo $$ > '" +
                                                                              started + "'; exec sleep 600"});
        const std::vector<std::string> arguments =
            std::string(program) == "vosk"
                ? std::vector<std::string>{"-noagent", "proxied.invalid:/x", storage.path() + "/copy"}
                : std::vector<std::string>{"-noagent", "proxied.invalid"};
        trelktest::HelperProcess helper(trelktest::helperPath(program), arguments,
                                        {{"ZIVADURO", storage.path()}});
        pid_t command = 0;
        ASSERT_TRUE(helper.waitUntil([&] {
            std::ifstream file(started);
            return (file >> command) && trelktest::asleep(helper.pid());
        })) << helper.output();
        helper.type("\x03");
        const auto pressed = std::chrono::steady_clock::now();
        EXPECT_EQ(helper.waitExit(10000), 1) << helper.output();
        EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::seconds(2))
            << "from Ctrl-C to the end";
        EXPECT_NE(kill(command, 0), 0) << "the proxy command outlived the helper";
    }
}

TEST(TrelkProxy, HangUpOrChannelEndWhileThePromptIsOpen)
{
    for (bool hangUp : {true, false}) {
        SCOPED_TRACE(hangUp ? "SIGHUP" : "channel closed");
        PeerServer proxy("socks5", {"--user", "bob", "--password", "pw"});
        TrelkProcess trelk(rawTo("localhost", 2222), proxied(kit::ProxyMethod::socks5, proxy.port()), true);
        bool asked = false;
        trelk.onMessage = [&](const kit::HelperMessage &m, kit::HelperEventChannel &) {
            asked = asked || std::holds_alternative<kit::SSHAuthenticationRequest>(m.value);
        };
        for (int i = 0; i < 500 && !asked; i++)
            trelk.waitForOutput("\x01never", 20);
        ASSERT_TRUE(asked);
        if (hangUp)
            trelk.hangUp();
        else
            trelk.channel().close(); // end of file on the helper's side: a cancel
        auto status = trelk.waitExit(5000);
        ASSERT_TRUE(status);
        EXPECT_NE(*status, 0);
        EXPECT_FALSE(proxy.report().contains("user"));
    }
}

// The proxy ends, or sends bytes unasked, while its credentials question waits on the user, who
// never answers: the question is withdrawn and the helper ends with the proxy's end, on the
// terminal and as an event line, whether the application reads the channel to its close or reads
// nothing more. Unasked bytes end it as a close does, though the proxy stays, and before a close
// behind them; the same for every helper on the route.
TEST(TrelkProxy, TheProxysEndWhileItsQuestionWaitsWithdrawsIt)
{
    struct Case {
        const char *helper;
        const char *end;
        std::string sentence;
        bool applicationReads;
        int unasked; // bytes the proxy sends before its end
    };
    const Case cases[] = {
        {"trelk", "close", "The proxy closed the connection.", true, 0},
        {"trelk", "close", "The proxy closed the connection.", false, 0},
        {"trelk", "close", unaskedSentence, true, 5000},
        {"trelk", "reset", "Network error: Connection reset by peer", true, 0},
        {"trelk", "stay", unaskedSentence, true, 2},
        {"trelk", "stay", unaskedSentence, false, 2},
        {"lurne", "stay", unaskedSentence, true, 2},
        {"vosk", "stay", unaskedSentence, true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.helper) + ", " + c.end +
                     (c.applicationReads ? ", channel read, " : ", channel unread, ") +
                     std::to_string(c.unasked) + " bytes unasked");
        sshtest::TempDir dir;
        const std::string go = dir.file("go");
        PeerServer proxy("socks5", {"--user", "bob", "--password", "pw", "--end-at-question", c.end, "--go",
                                    go, "--unasked-bytes", std::to_string(c.unasked)});
        const std::map<std::string, std::vector<std::string>> arguments{
            {"trelk", rawTo("localhost", 2222)},
            {"lurne", {"-P", "2222", "localhost"}},
            {"vosk", {"-P", "2222", "localhost:/file", dir.file("copy")}},
        };
        HelperProcess helper(trelktest::helperPath(c.helper), arguments.at(c.helper),
                             proxied(kit::ProxyMethod::socks5, proxy.port()), true);
        bool asked = false;
        helper.onMessage = [&](const kit::HelperMessage &m, kit::HelperEventChannel &) {
            asked = asked || std::holds_alternative<kit::SSHAuthenticationRequest>(m.value);
        };
        ASSERT_TRUE(helper.waitUntil([&] { return asked; }, 30000)) << helper.output();
        helper.holdEvents(!c.applicationReads);
        std::ofstream(go) << "go\n";
        EXPECT_EQ(helper.waitExit(30000), 1) << helper.output();
        EXPECT_NE(helper.output().find("FATAL ERROR: " + c.sentence), std::string::npos) << helper.output();
        EXPECT_EQ(proxy.report()["sent_while_asking"], "");
        helper.holdEvents(false);
        EXPECT_TRUE(helper.waitUntil([&] { return hasEventLine(helper, c.sentence); }, 5000));
    }
}

// The window resized while trelk still sets up its connection, here while the proxy's question
// waits, is the size a Telnet server is told once it asks.
TEST(TrelkProxy, AWindowResizedWhileTheProxysQuestionWaitsReachesTheTelnetServer)
{
    PeerServer proxy("socks5", {"--user", "bob", "--password", "pw", "--telnet-behind", "--negotiate"});
    TrelkProcess trelk({"-telnet", "-P", "2323", "localhost"},
                       proxied(kit::ProxyMethod::socks5, proxy.port()), true);
    std::optional<kit::SSHAuthenticationRequest> asked;
    trelk.onMessage = [&](const kit::HelperMessage &m, kit::HelperEventChannel &) {
        if (auto *request = std::get_if<kit::SSHAuthenticationRequest>(&m.value))
            asked = *request;
    };
    ASSERT_TRUE(trelk.waitUntil([&] { return asked.has_value(); }, 30000)) << trelk.output();
    trelk.resize(132, 43);
    const std::vector<std::string> answers{"bob", "pw"};
    trelk.channel().respond(asked->response(std::span<const std::string>(answers)));
    EXPECT_EQ(trelk.waitExit(), 0) << trelk.output();
    const nlohmann::json report = proxy.report();
    EXPECT_NE(std::find(report["subnegotiations"].begin(), report["subnegotiations"].end(), "1f0084002b"),
              report["subnegotiations"].end()) // NAWS, 132 x 43
        << report.dump();
}

TEST(TrelkProxy, WithoutNativeAuthenticationNoPromptIsSent)
{
    PeerServer proxy("socks5", {"--user", "bob", "--password", "pw"});
    auto env = proxied(kit::ProxyMethod::socks5, proxy.port());
    env.erase("TIDEWELL_NATIVE_AUTH");
    TrelkProcess trelk(rawTo("localhost", 2222), env, true);
    EXPECT_EQ(trelk.waitExit(), 1);
    for (const auto &m : trelk.messages())
        EXPECT_FALSE(std::holds_alternative<kit::SSHAuthenticationRequest>(m.value));
    EXPECT_EQ(proxy.report()["methods"], nlohmann::json::array({0}));
}

} // namespace
