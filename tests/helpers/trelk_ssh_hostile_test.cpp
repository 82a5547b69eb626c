/*
 * trelk against the hostile python3 server (fixtures/hostile_ssh_server.py) on a real event
 * channel: a flood while the host-key question or the algorithm warning is open and another while
 * a password prompt is open leave trelk's resident memory small, a server that hangs up while a
 * question waits withdraws it and ends the helper (trelk and vosk, the prompt natively or on the
 * terminal, the host-key question and the weak algorithm warning, the question before the
 * session), and while the host key waits so do a DISCONNECT before the server's NEWKEYS, with its
 * reason, and a hang-up behind a few MiB after it; while the question before the session waits the
 * server is served (ignore and debug messages read, global requests answered), so a DISCONNECT or
 * a hang-up behind MiB of them ends it with its reason, data for a channel not open ends it as the
 * protocol error it is, and a flood meanwhile holds the reading within a bound (shown lines with
 * the events or the terminal unread, answers the server reads none of); channel messages before
 * authentication end the connection, method names that would drive the terminal are shown only
 * safely, the two failures a CBC cipher conceals end it with DISCONNECTs of one size, a host key
 * of a type not on record gets the changed-key warning, a weak MAC is warned about, an agent that
 * claims a 4 GiB reply ends with trelk's error status, and the loop goes on while the agent is
 * waited for.
 */
#include "../shared/hex_text.h"
#include "../shared/hostile_text.h"
#include "support/trelk_application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <variant>

namespace {

using namespace trelktest;
using test_support::hex;

#ifdef __SANITIZE_ADDRESS__
constexpr long kResidentLimitKiB = (64 + 448) * 1024; // the sanitizer's shadow and held-back blocks
#else
constexpr long kResidentLimitKiB = 64 * 1024;
#endif
const char *const kHostile = "hostile_ssh_server.py";

std::vector<std::string> login(int port, const std::vector<std::string> &extra = {"-noagent"})
{
    std::vector<std::string> args{"-ssh", "-P", std::to_string(port), "-l", "tester"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("127.0.0.1");
    return args;
}

// The line of /proc/<pid>/<file> that starts with `start` (empty when there is none).
std::string procLine(pid_t pid, const std::string &file, const std::string &start)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0)
            return line;
    return {};
}

// VmRSS of a process, in KiB (0 when it cannot be read).
long residentKiB(pid_t pid)
{
    std::string line = procLine(pid, "status", "VmRSS:");
    return line.empty() ? 0 : std::stol(line.substr(6));
}

// The application's side, holding host-key requests (unless it connects once), algorithm
// warnings and prompts until the test answers.
struct HoldingApplication {
    bool connectOnce = false;
    std::optional<kit::SSHHostKeyRequest> hostKey;
    std::optional<kit::SSHAlgorithmWarning> warning;
    std::optional<kit::SSHAuthenticationRequest> prompt;
    void operator()(const kit::HelperMessage &message, kit::HelperEventChannel &channel)
    {
        if (auto *r = std::get_if<kit::SSHHostKeyRequest>(&message.value)) {
            if (connectOnce)
                channel.respond(r->response(kit::SSHHostKeyDecision::connectOnce));
            else
                hostKey = *r;
        } else if (auto *w = std::get_if<kit::SSHAlgorithmWarning>(&message.value)) {
            warning = *w;
        } else if (auto *a = std::get_if<kit::SSHAuthenticationRequest>(&message.value)) {
            prompt = *a;
        }
    }
};

// The two questions asked while the host key waits, and what makes the server's choice ask each.
struct HostKeyQuestion {
    const char *question;
    std::vector<std::string> server;
    bool (*asked)(const HoldingApplication &);
};
const HostKeyQuestion kHostKeyQuestions[] = {
    {"the host-key question", {}, [](const HoldingApplication &app) { return app.hostKey.has_value(); }},
    {"the weak algorithm warning",
     {"--mac", "hmac-md5"},
     [](const HoldingApplication &app) { return app.warning.has_value(); }},
};

// The hostile server in `mode`, each of its pauses waiting for the test's word.
struct PausingServer {
    PausingServer(const std::string &mode, std::vector<std::string> arguments)
        : server(mode, withGo(std::move(arguments), dir.file("go")), kHostile)
    {
    }
    // The server goes on from its pause `n`, counting from 1.
    void goOn(int n) const { std::ofstream(dir.file("go") + "." + std::to_string(n)) << "go\n"; }

    sshtest::TempDir dir;
    PeerServer server;

private:
    static std::vector<std::string> withGo(std::vector<std::string> arguments, const std::string &go)
    {
        arguments.insert(arguments.end(), {"--go", go});
        return arguments;
    }
};

// Behind the server's NEWKEYS a few MiB are read while the host key waits, then no more.
TEST(TrelkHostileServer, AFloodWhileTheHostKeyWaitsIsReadOnlyToABound)
{
    for (const HostKeyQuestion &c : kHostKeyQuestions) {
        SCOPED_TRACE(c.question);
        PausingServer paused("pretrust-flood", c.server);
        PeerServer &server = paused.server;
        HoldingApplication app;
        TrelkProcess trelk(login(server.port()), nativeRequests, true);
        trelk.onMessage = std::ref(app);
        ASSERT_TRUE(trelk.waitUntil([&] { return c.asked(app); }, 30000)) << events(trelk);
        // The server stops once trelk has taken nothing for two seconds, or after 256 MiB, and
        // keeps the connection open until trelk is measured: its hang-up would end trelk.
        ASSERT_TRUE(trelk.waitUntil([&] { return server.peek().value("pauses", 0) == 1; }, 60000))
            << events(trelk);
        nlohmann::json report = server.peek();
        EXPECT_TRUE(report.value("stalled", false)) << report.dump();
        EXPECT_LT(report.value("sent", 0L), 64L << 20) << report.dump();
        long resident = residentKiB(trelk.pid());
        EXPECT_GT(resident, 0);
        EXPECT_LT(resident, kResidentLimitKiB);
        // And a crash meanwhile would dump no core.
        EXPECT_EQ(procLine(trelk.pid(), "limits", "Max core file size"),
                  "Max core file size        0                    0                    bytes     ");
        if (app.hostKey)
            trelk.channel().respond(app.hostKey->response(kit::SSHHostKeyDecision::cancel));
        else
            trelk.channel().respond(app.warning->response(false));
        EXPECT_EQ(trelk.waitExit(30000), 1);
        paused.goOn(1);
    }
}

TEST(TrelkHostileServer, AFloodWhileAPasswordPromptIsOpenStopsTheReading)
{
    PeerServer server("login-flood", {"--flood", "banner"}, kHostile);
    HoldingApplication app;
    app.connectOnce = true;
    TrelkProcess trelk(login(server.port()), nativeRequests, true);
    trelk.onMessage = std::ref(app);
    ASSERT_TRUE(trelk.waitUntil([&] { return app.prompt.has_value(); }, 30000)) << events(trelk);
    nlohmann::json report = server.report(60000);
    EXPECT_TRUE(report.value("stalled", false)) << report.dump();
    long resident = residentKiB(trelk.pid());
    EXPECT_GT(resident, 0);
    EXPECT_LT(resident, kResidentLimitKiB);
    trelk.channel().respond(app.prompt->response(std::nullopt));
    EXPECT_NE(trelk.waitExit(30000), 0);
    EXPECT_FALSE(hasEvent(trelk, "Access granted"));
}

// The server hangs up while a question waits on the user: the question is withdrawn and the
// helper ends at once with the connection's failure, on the terminal and as an event line, the
// same for every helper on the route. While the host key waits the server's stream is read on:
// a DISCONNECT before its NEWKEYS ends the question with its reason before the hang-up, and a
// hang-up behind a few MiB of its messages after NEWKEYS is still seen.
TEST(TrelkHostileServer, AQuestionWaitingWhenTheServerHangsUpIsWithdrawn)
{
    const std::string closed = "Server closed network connection";
    struct Case {
        std::string question;
        const char *program;
        // The acts, from the server's first pause on; a second pause waits until the helper has
        // gone, then the server hangs up.
        std::vector<std::string> server;
        std::vector<std::string> options; // the helper's, after the port and user
        HelperProcess::Environment environment;
        bool connectOnce; // the host-key question answered at once, or held as the question
        // Whether the question is up, from what the application holds and the terminal shows.
        std::function<bool(const HoldingApplication &, const std::string &output)> asked;
        std::string sentence; // the helper's fatal line and event line
    };
    const auto prompted = [](const std::string &text) {
        return [text](const HoldingApplication &app, const std::string &) {
            return app.prompt && !app.prompt->prompts.empty() && app.prompt->prompts[0].text == text;
        };
    };
    const std::string password = "tester@127.0.0.1's password: ";
    HelperProcess::Environment onTheTerminal = nativeRequests;
    onTheTerminal.erase("TIDEWELL_NATIVE_AUTH");
    sshtest::TempDir local;
    // How the server ends while the host key waits, and the helper's sentence for it.
    struct HostKeyEnd {
        const char *how;
        std::vector<std::string> server;
        std::string sentence;
    };
    const HostKeyEnd hostKeyEnds[] = {
        {"hangs up", {"--reply-acts", "pause,hang-up"}, closed},
        {"disconnects before its NEWKEYS",
         {"--unkeyed-acts", "pause,disconnect,pause,hang-up"},
         "Server sent disconnect message type 11 (by application): \"done\""},
        {"hangs up behind 256 KiB of ignore messages",
         {"--reply-acts", "pause,ignores,hang-up", "--text-size", "1024", "--count", "256"},
         closed},
        {"disconnects and hangs up behind 44,736 small debug messages",
         {"--reply-acts", "pause,debugs,disconnect,hang-up", "--count", "44736"},
         closed},
    };
    std::vector<Case> cases{
        {"the begin-session question",
         "trelk",
         {"--acts", "pause,hang-up"},
         {"-ssh", "-noagent", "127.0.0.1"},
         nativeRequests,
         true,
         prompted("Press Return to begin session. "),
         closed},
        {"a password prompt",
         "trelk",
         {"--login-acts", "want-password,pause,hang-up"},
         {"-ssh", "-noagent", "-N", "127.0.0.1"},
         nativeRequests,
         true,
         prompted(password),
         closed},
        {"a password prompt on the terminal",
         "trelk",
         {"--login-acts", "want-password,pause,hang-up"},
         {"-ssh", "-noagent", "-N", "127.0.0.1"},
         onTheTerminal,
         true,
         [&](const HoldingApplication &, const std::string &output) {
             return output.find(password) != std::string::npos;
         },
         closed},
        {"the copy helper's password prompt",
         "vosk",
         {"--login-acts", "want-password,pause,hang-up"},
         {"-sftp", "-noagent", "127.0.0.1:/file", local.file("copied")},
         copyEnvironment(),
         true,
         prompted(password),
         closed},
    };
    for (const HostKeyQuestion &question : kHostKeyQuestions)
        for (const HostKeyEnd &end : hostKeyEnds) {
            std::vector<std::string> server = question.server;
            server.insert(server.end(), end.server.begin(), end.server.end());
            cases.push_back({std::string(question.question) + "; the server " + end.how,
                             "trelk",
                             server,
                             {"-ssh", "-noagent", "127.0.0.1"},
                             nativeRequests,
                             false,
                             [asked = question.asked](const HoldingApplication &app, const std::string &) {
                                 return asked(app);
                             },
                             end.sentence});
        }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.question);
        PausingServer paused("connection", c.server);
        PeerServer &server = paused.server;
        std::vector<std::string> arguments{"-P", std::to_string(server.port()), "-l", "tester"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        HoldingApplication app;
        app.connectOnce = c.connectOnce;
        HelperProcess helper(helperPath(c.program), arguments, c.environment, true);
        helper.onMessage = std::ref(app);
        ASSERT_TRUE(helper.waitUntil(
            [&] { return c.asked(app, helper.output()) && server.peek().value("pauses", 0) == 1; }, 30000))
            << helper.output() << events(helper);
        paused.goOn(1);
        EXPECT_EQ(helper.waitExit(30000), 1) << helper.output() << events(helper);
        paused.goOn(2);
        EXPECT_TRUE(server.report(30000).value("hung_up", false));
        EXPECT_NE(helper.output().find("FATAL ERROR: " + c.sentence), std::string::npos) << helper.output();
        EXPECT_TRUE(hasEvent(helper, c.sentence)) << events(helper);
    }
}

const std::string kDisconnectedDone = "Server sent disconnect message type 11 (by application): \"done\"";

// trelk logged in to the hostile server in its mode "connection", whose acts begin with a pause,
// the question before the session held unanswered.
struct QuestionBeforeTheSession {
    explicit QuestionBeforeTheSession(std::vector<std::string> server)
        : paused("connection", std::move(server)), trelk(login(paused.server.port()), nativeRequests, true)
    {
        app.connectOnce = true;
        trelk.onMessage = std::ref(app);
    }
    // Whether the question is up with the server at its first pause.
    bool asked()
    {
        return trelk.waitUntil(
            [&] {
                return app.prompt && app.prompt->prompts.size() == 1 &&
                       app.prompt->prompts[0].text == "Press Return to begin session. " &&
                       paused.server.peek().value("pauses", 0) == 1;
            },
            30000);
    }
    // trelk ended with `sentence` as its fatal line and event line, the session never begun.
    void expectEnded(const std::string &sentence)
    {
        EXPECT_NE(trelk.output().find("FATAL ERROR: " + sentence), std::string::npos) << trelk.output();
        EXPECT_TRUE(hasEvent(trelk, sentence)) << events(trelk);
        EXPECT_FALSE(hasEvent(trelk, "Started a shell/command")) << events(trelk);
    }

    PausingServer paused;
    HoldingApplication app;
    TrelkProcess trelk;
};

// The question before the session comes once the transport is up and before the session channel
// opens. While it waits the server is served: ignore and debug messages read (those marked for
// display shown), global requests answered, so a DISCONNECT or a hang-up behind any amount of them
// ends the question at once with its reason; data for a channel, none being open yet, is the
// protocol error it is, at once too.
TEST(TrelkHostileServer, TheQuestionBeforeTheSessionServesTheServer)
{
    struct Case {
        const char *what;
        std::vector<std::string> server; // the acts from its first pause on, and their options
        std::string sentence;
        int answered; // the global requests answered, of those the server sent
    };
    // 2048 messages of 1 KiB, and the DISCONNECT's own reason.
    const auto twoMiB = [](std::vector<std::string> acts) {
        acts.insert(acts.end(), {"--text-size", "1024", "--count", "2048", "--reason-hex", hex("done")});
        return acts;
    };
    const Case cases[] = {
        {"a DISCONNECT behind 2 MiB of ignore messages",
         twoMiB({"--acts", "pause,ignores,disconnect,pause,hang-up"}), kDisconnectedDone, 0},
        {"a hang-up behind 2 MiB of ignore messages", twoMiB({"--acts", "pause,ignores,hang-up"}),
         "Server closed network connection", 0},
        {"a DISCONNECT behind 2 MiB of debug messages marked for display",
         twoMiB({"--acts", "pause,debugs,disconnect,pause,hang-up"}), kDisconnectedDone, 0},
        {"a DISCONNECT behind global requests, each waiting for its answer",
         {"--acts", "pause,probes,disconnect,pause,hang-up", "--probes", "50"},
         kDisconnectedDone,
         50},
        {"data for channel 0, which is not open",
         {"--acts", "pause,stray-data,pause,hang-up"},
         "Message for an unknown channel (message type 94)",
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QuestionBeforeTheSession run(c.server);
        ASSERT_TRUE(run.asked()) << run.trelk.output() << events(run.trelk);
        const auto start = std::chrono::steady_clock::now();
        run.paused.goOn(1);
        // Only what the server sends ends the question.
        EXPECT_EQ(run.trelk.waitExit(30000), 1) << run.trelk.output() << events(run.trelk);
        const auto took = std::chrono::steady_clock::now() - start;
        std::cout << c.what << ": ended after "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
        run.paused.goOn(2);
        const nlohmann::json report = run.paused.server.report(30000);
        EXPECT_EQ(report.value("answered", 0), c.answered) << report.dump();
        run.expectEnded(c.sentence);
    }
}

// While the question before the session waits, what the server floods holds the reading within a
// bound: the lines it has shown while the application reads no event lines, or no terminal, and
// the answers to its requests while it reads none. Read again, the server's DISCONNECT behind the
// flood ends the question with its reason, every line shown.
TEST(TrelkHostileServer, AFloodWhileTheQuestionBeforeTheSessionWaitsHoldsTheReading)
{
    struct Case {
        const char *what;
        const char *flood; // the server's act
        void (*hold)(HelperProcess &, bool); // how the application stops reading, if it does
    };
    const Case cases[] = {
        {"shown lines, the events unread", "debug-flood",
         [](HelperProcess &trelk, bool held) { trelk.holdEvents(held); }},
        {"shown lines, the terminal unread", "debug-flood",
         [](HelperProcess &trelk, bool held) { trelk.readTerminal(!held); }},
        {"requests wanting a reply, none read", "request-flood", [](HelperProcess &, bool) {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QuestionBeforeTheSession run(
            {"--acts", std::string("pause,") + c.flood + ",pause", "--reason-hex", hex("done")});
        ASSERT_TRUE(run.asked()) << run.trelk.output() << events(run.trelk);
        c.hold(run.trelk, true);
        run.paused.goOn(1);
        // The server stops once trelk has taken nothing for two seconds, or after 64 MiB.
        ASSERT_TRUE(
            run.trelk.waitUntil([&] { return run.paused.server.peek().value("pauses", 0) == 2; }, 120000))
            << run.paused.server.peek().dump();
        const nlohmann::json flooded = run.paused.server.peek();
        EXPECT_TRUE(flooded.value("stalled", false)) << flooded.dump();
        const long resident = residentKiB(run.trelk.pid());
        EXPECT_LT(resident, kResidentLimitKiB);
        std::cout << c.what << ": " << flooded.value("sent", 0L) << " bytes taken, resident " << resident
                  << " KiB\n";
        c.hold(run.trelk, false);
        run.paused.goOn(2);
        EXPECT_EQ(run.trelk.waitExit(60000), 1) << events(run.trelk);
        run.expectEnded(kDisconnectedDone);
        const nlohmann::json report = run.paused.server.report(30000);
        EXPECT_EQ(occurrences(events(run.trelk), "Server debug message: flood "),
                  report.value("debugs", 0UL));
        // The requests are answered as they come, REQUEST_FAILURE each.
        const auto types = report.value("types", std::vector<int>{});
        EXPECT_EQ(std::count(types.begin(), types.end(), 82) > 0, report.value("requests", 0) > 0)
            << report.value("requests", 0) << " requests";
    }
}

TEST(TrelkHostileServer, ChannelMessagesBeforeAuthenticationEndTheConnection)
{
    PeerServer server("login-flood", {"--flood", "channel-data"}, kHostile);
    TrelkApplication app;
    app.answers = {"never-sent"};
    TrelkProcess trelk(login(server.port()), nativeRequests, true);
    trelk.onMessage = std::ref(app);
    EXPECT_EQ(trelk.waitExit(30000), 1) << trelk.output() << events(trelk);
    EXPECT_NE(trelk.output().find("Connection-protocol message before authentication"), std::string::npos)
        << trelk.output();
    EXPECT_LT(server.report(30000).value("sent", 0L), 64L << 20);
}

TEST(TrelkHostileServer, TheServersMethodNamesReachTheTerminalOnlySafely)
{
    for (const auto &c : test_support::hostileTexts()) {
        SCOPED_TRACE(c.what);
        PeerServer server("refuse-auth", {"--methods-hex", test_support::hex("publickey," + c.text)},
                          kHostile);
        TrelkApplication app;
        TrelkProcess trelk(login(server.port()), nativeRequests, true);
        trelk.onMessage = std::ref(app);
        EXPECT_EQ(trelk.waitExit(30000), 1) << trelk.output() << events(trelk);
        const std::string sentence =
            "No more authentication methods to try (the server allows: publickey," + c.shown + ")";
        EXPECT_NE(trelk.output().find("FATAL ERROR: " + sentence), std::string::npos) << trelk.output();
        EXPECT_TRUE(hasEvent(trelk, sentence)) << events(trelk);
        test_support::expectPlainText(trelk.output());
        test_support::expectPlainText(events(trelk));
    }
}

TEST(TrelkHostileServer, ConcealedFailuresEndWithDisconnectsOfOneSize)
{
    std::vector<nlohmann::json> disconnects;
    for (const char *mode : {"bad-length", "bad-mac"}) {
        SCOPED_TRACE(mode);
        PeerServer server(mode, {"--cipher", "aes128-cbc"}, kHostile);
        TrelkApplication app;
        TrelkProcess trelk(login(server.port()), nativeRequests, true);
        trelk.onMessage = std::ref(app);
        EXPECT_EQ(trelk.waitExit(30000), 1) << trelk.output() << events(trelk);
        EXPECT_TRUE(hasEvent(trelk, "AES-128 CBC")) << events(trelk);
        nlohmann::json report = server.report(30000);
        ASSERT_TRUE(report.contains("disconnect")) << report.dump();
        disconnects.push_back(report["disconnect"]);
    }
    EXPECT_EQ(disconnects[0]["wire"], disconnects[1]["wire"]);
    EXPECT_EQ(disconnects[0]["text"], disconnects[1]["text"]);
    EXPECT_EQ(disconnects[0]["reason"], 5); // MAC error
}

TEST(TrelkHostileServer, AKeyOfATypeNotOnRecordGetsTheChangedKeyWarning)
{
    // Both servers listen from the start: a port-0 bind made once the first has gone may be given
    // its port again, whose records would make the second question a changed key's.
    PeerServer server("kex-only", {}, kHostile);
    PeerServer fresh("kex-only", {}, kHostile);
    sshtest::TempDir storage;
    std::ofstream(storage.path() + "/sshhostkeys")
        << "rsa2@" << server.port() << ":127.0.0.1 0x10001,0xc5a3e1f7\n"
        << "ecdsa-sha2-nistp256@" << server.port() << ":127.0.0.1 0x1,0x2\n";
    TrelkApplication app;
    app.hostKey = kit::SSHHostKeyDecision::cancel;
    TrelkProcess trelk(login(server.port()), inStorage(nativeRequests, storage), true);
    trelk.onMessage = std::ref(app);
    EXPECT_EQ(trelk.waitExit(30000), 1);
    ASSERT_EQ(app.hostKeyRequests.size(), 1u) << events(trelk);
    const auto &request = app.hostKeyRequests[0];
    EXPECT_TRUE(request.isChangedKey());
    std::string items = itemsText(request.items);
    EXPECT_NE(items.find("a type not on record for this server"), std::string::npos) << items;
    EXPECT_NE(items.find("ssh-rsa,ecdsa-sha2-nistp256"), std::string::npos) << items;

    // With no key of any type on record for this port it is the first-contact question.
    TrelkApplication first;
    first.hostKey = kit::SSHHostKeyDecision::cancel;
    TrelkProcess again(login(fresh.port()), inStorage(nativeRequests, storage), true);
    again.onMessage = std::ref(first);
    EXPECT_EQ(again.waitExit(30000), 1);
    ASSERT_EQ(first.hostKeyRequests.size(), 1u);
    EXPECT_FALSE(first.hostKeyRequests[0].isChangedKey());
}

// trelk logging in to a server that wants a key, with an agent of the fixture's mode.
struct AgentLogin {
    explicit AgentLogin(const std::string &agentMode)
        : agent(agentMode, {"--socket", dir.file("agent.sock")}, kHostile),
          server("refuse-auth", {}, kHostile)
    {
        TrelkProcess::Environment env = nativeRequests;
        env["SSH_AUTH_SOCK"] = dir.file("agent.sock");
        trelk = std::make_unique<TrelkProcess>(login(server.port(), {}), env, true);
        trelk->onMessage = std::ref(app);
    }
    sshtest::TempDir dir;
    PeerServer agent, server;
    TrelkApplication app;
    std::unique_ptr<TrelkProcess> trelk;
};

TEST(TrelkHostileServer, AnAgentClaimingAHugeReplyEndsWithTheErrorStatus)
{
    AgentLogin run("agent-huge");
    TrelkProcess &trelk = *run.trelk;
    // A signal (an abort) would give 128 and more.
    EXPECT_EQ(trelk.waitExit(30000), 1) << trelk.output() << events(trelk);
    EXPECT_NE(trelk.output().find("FATAL ERROR: "), std::string::npos) << trelk.output();
    EXPECT_TRUE(hasEvent(trelk, "the agent did not answer")) << events(trelk);
    EXPECT_GE(run.agent.report(5000).value("requests", 0), 1);
}

TEST(TrelkHostileServer, TheLoopRunsWhileTheAgentIsWaitedFor)
{
    AgentLogin run("agent-silent");
    TrelkProcess &trelk = *run.trelk;
    ASSERT_TRUE(trelk.waitUntil([&] { return run.agent.peek().value("requests", 0) == 1; }, 30000))
        << events(trelk);
    // While the agent is waited for, a hang-up reaches the loop and ends trelk at once.
    trelk.hangUp();
    EXPECT_EQ(trelk.waitExit(5000), 1) << events(trelk);
}

TEST(TrelkHostileServer, AWeakMacIsWarnedAbout)
{
    struct Case {
        const char *mac;
        bool warned;
    };
    for (Case c : {Case{"hmac-md5", true}, Case{"hmac-sha1-96", true}, Case{"hmac-sha2-256", false}}) {
        SCOPED_TRACE(c.mac);
        PeerServer server("kex-only", {"--mac", c.mac}, kHostile);
        TrelkApplication app;
        app.continueWarnings = false;
        app.hostKey = kit::SSHHostKeyDecision::cancel;
        TrelkProcess trelk(login(server.port()), nativeRequests, true);
        trelk.onMessage = std::ref(app);
        EXPECT_EQ(trelk.waitExit(30000), 1);
        ASSERT_EQ(app.warnings.size(), c.warned ? 1u : 0u) << events(trelk);
        EXPECT_EQ(app.hostKeyRequests.size(), c.warned ? 0u : 1u);
        if (c.warned) {
            std::string items = itemsText(app.warnings[0].items);
            EXPECT_NE(items.find(std::string("The first MAC algorithm supported by the server is ") + c.mac),
                      std::string::npos)
                << items;
        }
    }
}

} // namespace
