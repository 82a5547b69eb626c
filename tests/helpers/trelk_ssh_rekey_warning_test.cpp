/*
 * trelk against the hostile python3 server (fixtures/hostile_ssh_server.py, mode "connection")
 * when a re-exchange moves the connection below the stock warning marker: the key exchange,
 * cipher or MAC of the server's re-exchanges, or of one the application asks for, raises the
 * algorithm warning once however often it repeats, natively or on the terminal; going on
 * completes the exchanges (a shell's session runs on under them), a cancel ends trelk with its line before any key of the exchange is
 * used, and an algorithm the user went on with earlier in the connection is not asked about again.
 * In process, the warning of a connection whose session runs (as a jump host's does under the
 * destination's login) waits while another question is open rather than overlap it.
 */
#include "support/test_client.h"
#include "support/trelk_application.h"

#include "route/ssh_login.h"

#include "kit/channel/application_message.h"
#include "kit/channel/helper_event_channel.h"
#include "kit/records/ssh_algorithm_orders.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace trelktest;

const char *const kHostile = "hostile_ssh_server.py";
const char *const kAbandoned = "Connection abandoned at the weak algorithm warning";

std::vector<std::string> login(int port)
{
    return {"-ssh", "-P", std::to_string(port), "-l", "tester", "-noagent", "-N", "127.0.0.1"};
}

// The lines of the keys put to use: the first exchange's, and those of the re-exchanges that
// completed (their repeats counted, not logged).
std::size_t keysUsed(const HelperProcess &trelk)
{
    return occurrences(events(trelk), " outbound encryption\n");
}

// The sentence of a warning about `name` as `what` ("cipher", "MAC algorithm", ...).
std::string warnedAbout(const std::string &what, const std::string &name)
{
    return "The first " + what + " supported by the server is " + name;
}

struct WeakChoice {
    const char *what;
    std::vector<std::string> server; // what makes the server's re-exchanges choose it
    std::string name;
};
const WeakChoice kWeakChoices[] = {
    {"key-exchange algorithm", {"--rekey-kex", "diffie-hellman-group1-sha1"}, "diffie-hellman-group1-sha1"},
    {"cipher", {"--rekey-ciphers", "blowfish-cbc"}, "blowfish-cbc"},
    {"MAC algorithm", {"--rekey-macs", "hmac-md5"}, "hmac-md5"},
};

std::vector<std::string> rekeying(const WeakChoice &choice, int times)
{
    std::vector<std::string> arguments{"--acts", "rekeys", "--count", std::to_string(times)};
    arguments.insert(arguments.end(), choice.server.begin(), choice.server.end());
    return arguments;
}

TEST(TrelkReExchangeWarning, AWeakChoiceIsWarnedOnceAndACancelEndsTheSessionUnkeyed)
{
    for (const WeakChoice &choice : kWeakChoices) {
        for (bool goOn : {true, false}) {
            SCOPED_TRACE(std::string(choice.what) + (goOn ? ", gone on with" : ", cancelled"));
            PeerServer server("connection", rekeying(choice, 3), kHostile);
            TrelkApplication app;
            app.continueWarnings = goOn;
            TrelkProcess trelk(login(server.port()), nativeRequests, true);
            trelk.onMessage = std::ref(app);
            EXPECT_EQ(trelk.waitExit(30000), 1) << events(trelk);
            nlohmann::json report = server.report(30000);
            ASSERT_EQ(app.warnings.size(), 1u) << events(trelk);
            EXPECT_EQ(app.warnings[0].kind, kit::SSHAlgorithmWarning::Kind::weakAlgorithm);
            EXPECT_FALSE(app.warnings[0].isJumpHost);
            const std::string items = itemsText(app.warnings[0].items);
            EXPECT_NE(items.find(warnedAbout(choice.what, choice.name)), std::string::npos) << items;
            if (goOn) {
                EXPECT_EQ(report.value("rekeys", 0), 3) << report.dump();
                EXPECT_TRUE(report.value("finished", false)) << report.dump();
                EXPECT_GT(keysUsed(trelk), 1u) << events(trelk);
                EXPECT_FALSE(hasEvent(trelk, kAbandoned));
                continue;
            }
            EXPECT_FALSE(report.contains("rekeys")) << report.dump();
            EXPECT_EQ(keysUsed(trelk), 1u) << events(trelk);
            EXPECT_TRUE(hasEvent(trelk, kAbandoned)) << events(trelk);
            EXPECT_NE(trelk.output().find(kAbandoned), std::string::npos) << trelk.output();
        }
    }
}

// The server moves a running shell to Blowfish: once the warning is gone on with, the session's
// data arrives under it, and its exit status ends trelk.
TEST(TrelkReExchangeWarning, ASessionGoneOnWithRunsOnUnderTheWeakCipher)
{
    PeerServer server("connection",
                      {"--acts", "shell,rekeys,data,exit-status,eof,hang-up", "--count", "2",
                       "--rekey-ciphers", "blowfish-cbc", "--data-lines", "200", "--status", "0"},
                      kHostile);
    TrelkApplication app;
    std::vector<std::string> arguments = login(server.port());
    std::erase(arguments, "-N");
    TrelkProcess trelk(arguments, nativeRequests, true);
    trelk.onMessage = std::ref(app);
    EXPECT_EQ(trelk.waitExit(30000), 0) << trelk.output() << events(trelk);
    EXPECT_EQ(app.warnings.size(), 1u) << events(trelk);
    EXPECT_TRUE(hasEvent(trelk, "Initialised Blowfish-128 CBC inbound encryption")) << events(trelk);
    EXPECT_NE(trelk.output().find("0000199"), std::string::npos) << trelk.output();
}

TEST(TrelkReExchangeWarning, WhatTheUserWentOnWithEarlierIsNotAskedAgain)
{
    // A weak MAC from the login on; re-exchanges to AES and to Blowfish in turn.
    PeerServer server("connection",
                      {"--mac", "hmac-md5", "--acts", "rekeys", "--count", "4", "--rekey-ciphers",
                       "aes128-ctr,blowfish-cbc"},
                      kHostile);
    TrelkApplication app;
    TrelkProcess trelk(login(server.port()), nativeRequests, true);
    trelk.onMessage = std::ref(app);
    EXPECT_EQ(trelk.waitExit(30000), 1) << events(trelk);
    nlohmann::json report = server.report(30000);
    EXPECT_EQ(report.value("rekeys", 0), 4) << report.dump();
    ASSERT_EQ(app.warnings.size(), 2u) << events(trelk);
    const std::string first = itemsText(app.warnings[0].items), second = itemsText(app.warnings[1].items);
    EXPECT_NE(first.find(warnedAbout("MAC algorithm", "hmac-md5")), std::string::npos) << first;
    EXPECT_NE(second.find(warnedAbout("cipher", "blowfish-cbc")), std::string::npos) << second;
}

TEST(TrelkReExchangeWarning, AnExchangeTheApplicationAsksForIsWarnedAbout)
{
    for (bool goOn : {true, false}) {
        SCOPED_TRACE(goOn ? "gone on with" : "cancelled");
        PeerServer server("connection", {"--acts", "rekey", "--rekey-ciphers", "blowfish-cbc"}, kHostile);
        TrelkApplication app;
        app.continueWarnings = goOn;
        TrelkProcess trelk(login(server.port()), nativeRequests, true);
        bool asked = false;
        trelk.onMessage = [&](const kit::HelperMessage &message, kit::HelperEventChannel &channel) {
            app(message, channel);
            if (auto *c = std::get_if<kit::HelperMessage::RekeyCapability>(&message.value);
                c && c->status == 1 && !asked) {
                asked = true;
                channel.respond(kit::ByteView(kit::RepeatKeyExchange::frame.data(),
                                              kit::RepeatKeyExchange::frame.size()));
            }
        };
        EXPECT_EQ(trelk.waitExit(30000), 1) << events(trelk);
        nlohmann::json report = server.report(30000);
        ASSERT_TRUE(asked);
        ASSERT_EQ(app.warnings.size(), 1u) << events(trelk);
        EXPECT_TRUE(hasEvent(trelk, "Initiating key re-exchange at user request")) << events(trelk);
        EXPECT_EQ(report.value("rekeyed", false), goOn) << report.dump();
        EXPECT_EQ(hasEvent(trelk, "Initialised Blowfish-128 CBC outbound encryption"), goOn) << events(trelk);
        EXPECT_EQ(hasEvent(trelk, kAbandoned), !goOn) << events(trelk);
    }
}

TEST(TrelkReExchangeWarning, WithoutNativeWarningsTheTerminalAsks)
{
    HelperProcess::Environment environment = nativeRequests;
    environment.erase("TIDEWELL_NATIVE_WARNINGS");
    const std::string question = "Continue with connection? (y/n) ";
    for (bool goOn : {true, false}) {
        SCOPED_TRACE(goOn ? "y" : "n");
        PeerServer server("connection", rekeying(kWeakChoices[1], 3), kHostile);
        TrelkApplication app;
        TrelkProcess trelk(login(server.port()), environment, true);
        trelk.onMessage = std::ref(app);
        ASSERT_TRUE(trelk.waitForOutput(question, 30000)) << trelk.output() << events(trelk);
        trelk.type(goOn ? "y\r" : "n\r");
        EXPECT_EQ(trelk.waitExit(30000), 1) << events(trelk);
        nlohmann::json report = server.report(30000);
        EXPECT_TRUE(app.warnings.empty());
        EXPECT_EQ(occurrences(trelk.output(), question), 1u) << trelk.output();
        EXPECT_NE(trelk.output().find(warnedAbout("cipher", "blowfish-cbc")), std::string::npos)
            << trelk.output();
        EXPECT_EQ(report.value("rekeys", 0), goOn ? 3 : 0) << report.dump();
        EXPECT_EQ(trelk.output().find(kAbandoned) != std::string::npos, !goOn) << trelk.output();
    }
}

// The server re-keys to Blowfish while the test holds a password prompt open over the same
// event channel: the link's warning waits for the prompt's answer, then comes, and the exchange
// completes once it is gone on with.
TEST(TrelkReExchangeWarning, AWarningWaitsWhileAnotherQuestionIsOpen)
{
    sshtest::TempDir storage;
    ScopedEnv root("ZIVADURO", storage.path());
    const std::string go = storage.file("go");
    PeerServer server(
        "connection",
        {"--acts", "pause,rekeys", "--count", "1", "--rekey-ciphers", "blowfish-cbc", "--go", go}, kHostile);
    helper::EventLoop loop;
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    kit::HelperEventChannel app(fds[0], -1);
    helper::EventClient events(loop, fds[1], {false, false, true, true, true});

    // The application's end: the host key connected once and each warning gone on with at
    // once; the prompt answered by the test. What was asked, in order, and whether the prompt
    // had its answer when a warning came.
    std::vector<std::string> asked;
    std::optional<kit::SSHAuthenticationRequest> prompt;
    bool promptAnswered = false, warnedWhileOpen = false;
    const helper::Registration appEnd = loop.watch(fds[0], POLLIN, [&](short) {
        for (const kit::HelperMessage &m : app.poll()) {
            if (auto *r = std::get_if<kit::SSHHostKeyRequest>(&m.value)) {
                asked.push_back("host key");
                app.respond(r->response(kit::SSHHostKeyDecision::connectOnce));
            } else if (auto *w = std::get_if<kit::SSHAlgorithmWarning>(&m.value)) {
                asked.push_back("warning");
                warnedWhileOpen = warnedWhileOpen || (prompt && !promptAnswered);
                app.respond(w->response(true));
            } else if (auto *a = std::get_if<kit::SSHAuthenticationRequest>(&m.value)) {
                asked.push_back("prompt");
                prompt = *a;
            }
        }
    });

    route::SshSettings settings;
    settings.cipherOrder = kit::SSHCipherOrder.identifiers();
    settings.hostKeyOrder = kit::SSHHostKeyOrder.identifiers();
    settings.kexOrder = kit::SSHKexOrder.identifiers();
    settings.useAgent = false;
    settings.preferKnownHostKeys = false;
    route::SshEndpoint endpoint;
    endpoint.host = "127.0.0.1";
    endpoint.port = server.port();
    endpoint.user = "tester";
    route::SshLoginResult login =
        route::loginSsh(loop, events, settings, endpoint, sshtest::connectLoopback(server.port()), "");
    route::SshLink &link = *login.link;
    int rekeysDone = 0;
    const helper::Registration handled = link.onEvent(
        [&](ssh::Event &event) { rekeysDone += std::holds_alternative<ssh::event::RekeyDone>(event); });

    // The prompt is answered once the exchange waits on the warning, and a moment more.
    std::function<void()> answerLater;
    helper::Registration later;
    int turnsWaited = 0;
    answerLater = [&] {
        if (prompt && link.transport().awaitingDecision() && ++turnsWaited > 5) {
            promptAnswered = true;
            std::vector<std::string> password{"secret"};
            app.respond(prompt->response(std::span<const std::string>(password)));
            return;
        }
        later = loop.after(std::chrono::milliseconds(50), answerLater);
    };
    later = loop.after(std::chrono::milliseconds(50), answerLater);
    std::ofstream(go + ".1") << "go\n";
    kit::SSHAuthenticationRequest question;
    question.name = "Another question";
    question.prompts = {{"Password: ", false}};
    helper::EventClient::Answers answers = events.askAuthentication(question);
    ASSERT_TRUE(answers.has_value());
    bool late = false;
    const helper::Registration bound = loop.after(std::chrono::seconds(30), [&] { late = true; });
    loop.runUntil([&] { return rekeysDone == 1 || late; });
    EXPECT_EQ(rekeysDone, 1);
    EXPECT_EQ(asked, (std::vector<std::string>{"host key", "prompt", "warning"}));
    EXPECT_FALSE(warnedWhileOpen);
}

} // namespace
