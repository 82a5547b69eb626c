/*
 * trelk over raw TCP, Telnet and Rlogin, run as a child on a pseudo-terminal against the small
 * python3 peers of fixtures/trelk_peer.py: bytes both ways, the peer's close and reset, a refusal
 * sent just before a reset (on the SSH route's connect too), the stop signals, Telnet negotiation
 * judged by the server, Rlogin greetings, values taken from Default Settings, and a paste
 * character at a time in a few writes.
 */
#include "../shared/hex_text.h"
#include "support/sshd_server.h"
#include "support/trelk_harness.h"

#include "kit/records/transport_overrides.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sched.h>
#include <thread>
#include <variant>

namespace {

using test_support::hex;
using test_support::unhex;
using trelktest::PeerServer;
using trelktest::TrelkProcess;

TrelkProcess::Environment transport(const kit::TransportOverrides &t)
{
    return {{"TIDEWELL_TRANSPORT_OPTIONS", *t.encodedValue()}};
}

std::vector<std::string> args(const std::string &protocol, int port,
                              const std::vector<std::string> &extra = {})
{
    std::vector<std::string> a{protocol, "-P", std::to_string(port)};
    a.insert(a.end(), extra.begin(), extra.end());
    a.push_back("127.0.0.1");
    return a;
}

// The application may also leave its terminal unread for seconds (a long step on a loaded
// machine, a selection being dragged): the peer's close must not cut what is still queued.
TEST(TrelkRaw, BurstArrivesWholeAndPeerCloseEndsWithZero)
{
    const struct {
        const char *name;
        int count;
        std::chrono::seconds unread;
    } cases[] = {
        {"read at once", 300000, std::chrono::seconds(0)},
        // Less than trelk queues before it stops reading the peer, so it sees the close at once.
        {"read late", 100000, std::chrono::seconds(5)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PeerServer peer("raw-burst", {"--count", std::to_string(c.count)});
        TrelkProcess trelk(args("-raw", peer.port()));
        std::this_thread::sleep_for(c.unread);
        auto status = trelk.waitExit();
        ASSERT_TRUE(status);
        EXPECT_EQ(*status, 0);
        EXPECT_EQ(std::count(trelk.output().begin(), trelk.output().end(), 'X'), c.count);
    }
}

TEST(TrelkRaw, TypedBytesFollowTheLocalLineModes)
{
    struct Case {
        const char *name;
        std::optional<std::int64_t> echo, edit;
        std::string typed, received, echoed;
    };
    const Case cases[] = {
        // Left to the protocol, a raw session edits and echoes locally; Return sends CR LF.
        {"automatic", std::nullopt, std::nullopt, "helx\x7flo\r", "hello\r\n", "helx\b \blo\r\n"},
        {"forced off", 1, 1, "ab\x7f\n", "ab\x7f\n", ""},
        // The terminal is raw: Control-C and Control-backslash are bytes for the peer, no signals.
        {"forced off, Control-C", 1, 1, "a\x03\x1c\n", "a\x03\x1c\n", ""},
        {"echo only", 0, 1, "ok\n", "ok\n", "ok\n"},
        // Return echoes as a line end of its own.
        {"echo only, Return", 0, 1, "ok\r\n", "ok\r\n", "ok\r\n\n"},
        // Control characters echo as caret text, so an echoed terminal reply is inert; the peer
        // gets them as typed. Erasing one takes back both its columns.
        {"automatic, a reply", std::nullopt, std::nullopt, "\x1b[>0;136;0cok\r", "\x1b[>0;136;0cok\r\n",
         "^[[>0;136;0cok\r\n"},
        {"automatic, control erased", std::nullopt, std::nullopt,
         "a\x01\x7f"
         "b\x16\x1b\r",
         "ab\x1b\r\n", "a^A\b \b\b \bb^[\r\n"},
        {"echo only, a reply", 0, 1, "\x1b[1;1R\x7f\t\b\n", "\x1b[1;1R\x7f\t\b\n", "^[[1;1R^?\t\b\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PeerServer peer("raw-line");
        kit::TransportOverrides t;
        t.localEcho = c.echo;
        t.localEdit = c.edit;
        TrelkProcess trelk(args("-raw", peer.port()), c.echo ? transport(t) : TrelkProcess::Environment{});
        ASSERT_TRUE(trelk.waitForOutput("ready\r\n"));
        trelk.type(c.typed);
        ASSERT_TRUE(trelk.waitForOutput("bye\r\n"));
        EXPECT_EQ(unhex(peer.report()["received"]), c.received);
        std::string shown = trelk.output().substr(7, trelk.output().find("bye\r\n") - 7);
        EXPECT_EQ(shown, c.echoed);
        EXPECT_EQ(trelk.waitExit(), 0);
    }
}

// The terminal's answers arrive as if typed and fill the edited line well past its bound before
// the user types a word: the answers and the word all reach the peer, in order.
TEST(TrelkRaw, RepliesToManyRequestsDoNotCrowdOutTypedText)
{
    const std::size_t requests = 1000, perRead = 100;
    PeerServer peer("raw-line", {"--requests", std::to_string(requests)});
    TrelkProcess trelk(args("-raw", peer.port()));
    const std::string request = "\x1b[c", reply = "\x1b[?6c"; // identify, and the terminal's answer
    auto count = [&](const std::string &needle) {
        std::size_t n = 0;
        for (std::size_t at = trelk.output().find(needle); at != std::string::npos;
             at = trelk.output().find(needle, at + needle.size()))
            ++n;
        return n;
    };
    ASSERT_TRUE(trelk.waitUntil([&] { return count(request) == requests; }));
    std::string replies;
    for (std::size_t answered = perRead; answered <= requests; answered += perRead) {
        // Answered as a terminal does, a read at a time, each echo taken before the next.
        std::string batch;
        for (std::size_t i = 0; i < perRead; ++i)
            batch += reply;
        trelk.type(batch);
        replies += batch;
        ASSERT_TRUE(trelk.waitUntil([&] { return count("^[[?6c") == answered; }));
    }
    trelk.type("hello\r");
    ASSERT_TRUE(trelk.waitForOutput("bye\r\n"));
    const std::string received = unhex(peer.report()["received"]);
    EXPECT_EQ(received.size(), replies.size() + 7);
    EXPECT_EQ(received, replies + "hello\r\n");
    EXPECT_NE(trelk.output().find("^[[?6chello\r\n"), std::string::npos); // the word was shown too
    EXPECT_EQ(trelk.waitExit(), 0);
}

TEST(TrelkRaw, APeerThatDoesNotReadHoldsTheUserInputBack)
{
    PeerServer peer("silent");
    kit::TransportOverrides t;
    t.localEcho = 1;
    t.localEdit = 1;
    TrelkProcess trelk(args("-raw", peer.port()), transport(t));
    // Typed input keeps flowing only while trelk takes it; without back-pressure all 64 MiB would
    // vanish into its queue. The kernel's socket and terminal buffers hold a few MiB at most.
    const std::optional<std::size_t> typed = trelk.typeUntilRefused(64u << 20);
    ASSERT_TRUE(typed) << "trelk neither took all input nor held it back";
    EXPECT_LT(*typed, 32u << 20);
    EXPECT_GT(*typed, 0u);
}

TEST(TrelkRaw, ResetIsReportedAndEndsNonZero)
{
    PeerServer peer("reset");
    TrelkProcess trelk(args("-raw", peer.port()));
    ASSERT_TRUE(trelk.waitForOutput("going\r\n"));
    trelk.type("\r"); // the peer resets the connection once this line arrives
    auto status = trelk.waitExit();
    ASSERT_TRUE(status);
    EXPECT_NE(*status, 0);
    EXPECT_NE(trelk.output().find("going"), std::string::npos);
    EXPECT_NE(trelk.output().find("Connection reset by peer"), std::string::npos);
}

TEST(TrelkRaw, RefusedConnectionIsFatal)
{
    // A registry port this process holds and never binds: a closed ephemeral one could be taken
    // by another test's listener, or by the connect's own source port, before trelk reaches it.
    const int port = sshtest::freePort();
    TrelkProcess trelk(args("-raw", port));
    EXPECT_EQ(trelk.waitExit(), 1);
    EXPECT_NE(trelk.output().find("Unable to connect to 127.0.0.1 port " + std::to_string(port) +
                                  "\r\nFATAL ERROR: Network error: Connection refused\r\n"),
              std::string::npos)
        << hex(trelk.output());
}

// This thread, and so the peer and trelk it starts, on the one processor it runs on, for a scope:
// the peer, woken by the connection, then runs before trelk has its turn again, so that its reset
// comes before trelk first looks at its connect (what a loaded machine makes happen now and then).
class OnOneProcessor {
public:
    OnOneProcessor()
    {
        EXPECT_EQ(sched_getaffinity(0, sizeof saved_, &saved_), 0);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        EXPECT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    }
    ~OnOneProcessor() { sched_setaffinity(0, sizeof saved_, &saved_); }
    OnOneProcessor(const OnOneProcessor &) = delete;
    OnOneProcessor &operator=(const OnOneProcessor &) = delete;

private:
    cpu_set_t saved_;
};

// A server that answers with its refusal and aborts at once: what it sent is shown before the
// reset is told, on every round, and "Unable to connect" is said only of a connect that failed.
TEST(TrelkTcp, WhatAServerSentBeforeItsResetIsShown)
{
    constexpr int rounds = 20;
    std::string lines;
    for (int i = 0; i < 20; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "refusal line %02d\r\n", i);
        lines += line;
    }
    const std::string reset = "Network error: Connection reset by peer";
    const struct {
        const char *name, *protocol;
        std::vector<std::string> peer;
        std::string shown, fatal;
    } cases[] = {
        {"raw", "-raw", {"--count", "20"}, lines, reset},
        {"raw, nothing sent", "-raw", {"--count", "0"}, "", reset},
        // These two write first, their greeting or offers meeting the reset.
        {"telnet", "-telnet", {"--count", "20"}, lines, reset},
        {"rlogin", "-rlogin", {"--count", "20"}, lines, reset},
        // The SSH route's connect: the server's version line and its disconnect's reason.
        {"ssh",
         "-ssh",
         {"--ssh"},
         "",
         "Server sent disconnect message type 12 (too many connections): \"Too many sessions from your "
         "address\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const OnOneProcessor pinned;
        std::vector<std::string> peerArguments{"--rounds", std::to_string(rounds)};
        peerArguments.insert(peerArguments.end(), c.peer.begin(), c.peer.end());
        PeerServer peer("abort", peerArguments);
        int wrong = 0;
        std::string first;
        for (int round = 0; round < rounds; ++round) {
            TrelkProcess trelk(args(c.protocol, peer.port(), {"-l", "test"}));
            const std::optional<int> status = trelk.waitExit();
            const std::string &output = trelk.output();
            if (status == 1 && output.starts_with(c.shown) &&
                output.find("FATAL ERROR: " + c.fatal + "\r\n") != std::string::npos &&
                output.find("Unable to connect") == std::string::npos)
                continue;
            if (wrong++ == 0)
                first = "round " + std::to_string(round) + ", status " + std::to_string(status.value_or(-1)) +
                        ":\n" + output;
        }
        EXPECT_EQ(wrong, 0) << "of " << rounds << " rounds; the first:\n" << first;
        EXPECT_EQ(peer.report()["served"], rounds);
    }
}

std::size_t occurrences(const std::string &text, const std::string &needle)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

// SIGTERM, SIGINT (another process's: the terminal is raw) and SIGHUP each end trelk at once with
// status 1 and one line saying so, on a line of its own on the terminal and in the event log,
// whether it is connected or waits on a question (a proxy's credentials).
TEST(TrelkTcp, AStopSignalEndsTrelkWithOneLine)
{
    const std::string said = "Connection ended by a signal";
    for (const bool asking : {false, true})
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::string(asking ? "asking, " : "connected, ") + strsignal(signal));
            PeerServer peer(asking ? "socks5" : "raw-line",
                            asking ? std::vector<std::string>{"--user", "bob", "--password", "pw"}
                                   : std::vector<std::string>{});
            TrelkProcess::Environment environment;
            if (asking) {
                kit::TransportOverrides t;
                t.proxy = kit::ProxyOptions{};
                t.proxy->method = kit::ProxyMethod::socks5;
                t.proxy->host = "127.0.0.1";
                t.proxy->port = peer.port();
                t.proxy->includeLocalhost = true;
                environment = transport(t);
                environment["TIDEWELL_NATIVE_AUTH"] = "1";
            }
            TrelkProcess trelk(args("-raw", asking ? 2222 : peer.port()), environment, true);
            bool asked = false;
            trelk.onMessage = [&](const kit::HelperMessage &m, kit::HelperEventChannel &) {
                asked = asked || std::holds_alternative<kit::SSHAuthenticationRequest>(m.value);
            };
            ASSERT_TRUE(asking ? trelk.waitUntil([&] { return asked; }) : trelk.waitForOutput("ready\r\n"));

            ASSERT_EQ(kill(trelk.pid(), signal), 0);
            EXPECT_EQ(trelk.waitExit(5000), 1);
            EXPECT_EQ(occurrences(trelk.output(), "\r\n" + said + "\r\n"), 1u) << trelk.output();
            const auto events =
                std::count_if(trelk.messages().begin(), trelk.messages().end(), [&](const auto &m) {
                    const auto *event = std::get_if<kit::HelperMessage::Event>(&m.value);
                    return event && event->text == said;
                });
            EXPECT_EQ(events, 1);
        }
}

bool hasCommand(const nlohmann::json &report, int verb, int option)
{
    for (const auto &c : report["commands"])
        if (c[0] == verb && c[1] == option)
            return true;
    return false;
}

bool hasSubnegotiation(const nlohmann::json &report, const std::string &bytes)
{
    for (const auto &s : report["subnegotiations"])
        if (s == hex(bytes))
            return true;
    return false;
}

constexpr int DO = 253, WILL = 251;

TEST(TrelkTelnet, ActiveNegotiationOffersAtOncePassiveWaitsForTheServer)
{
    for (bool passive : {false, true}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        PeerServer peer("telnet", {"--negotiate"});
        kit::TransportOverrides t;
        t.telnetPassive = passive;
        TrelkProcess trelk(args("-telnet", peer.port(), {"-l", "test"}), transport(t));
        EXPECT_EQ(trelk.waitExit(), 0);
        auto report = peer.report();
        std::string opening = unhex(report["opening"]);
        if (passive) {
            EXPECT_EQ(opening, "");
        } else {
            for (auto [verb, option] :
                 {std::pair{WILL, 31}, {WILL, 24}, {WILL, 32}, {WILL, 39}, {DO, 1}, {DO, 3}})
                EXPECT_NE(
                    opening.find(std::string{'\xff', static_cast<char>(verb), static_cast<char>(option)}),
                    std::string::npos)
                    << verb << " " << option;
        }
        // Whatever the mode, the server's requests are answered.
        EXPECT_TRUE(hasSubnegotiation(report, std::string("\x1f\x00\x64\x00\x1e", 5))); // 100 x 30
        EXPECT_TRUE(hasSubnegotiation(report, std::string("\x18\x00xterm", 7)));
        EXPECT_TRUE(hasSubnegotiation(report, std::string("\x20\x00"
                                                          "38400,38400",
                                                          13)));
        EXPECT_TRUE(hasSubnegotiation(report, std::string("\x27\x00\x00USER\x01test", 12)));
        EXPECT_TRUE(hasCommand(report, DO, 1));
        // Data: IAC IAC is one 0xFF, CR NUL a bare CR.
        EXPECT_NE(trelk.output().find("\xff"
                                      "data\rend\r\n"),
                  std::string::npos);
    }
}

TEST(TrelkTelnet, OldEnvironmentOptionInBothReadings)
{
    struct Case {
        bool rfc;
        std::string expected;
    };
    const Case cases[] = {{true, std::string("\x24\x00\x00USER\x01test", 12)},
                          {false, std::string("\x24\x00\x01USER\x00test", 12)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rfc ? "RFC 1408" : "BSD");
        PeerServer peer("telnet", {"--negotiate", "--env-option", "36"});
        kit::TransportOverrides t;
        t.telnetRFCEnvironment = c.rfc;
        TrelkProcess trelk(args("-telnet", peer.port(), {"-l", "test"}), transport(t));
        EXPECT_EQ(trelk.waitExit(), 0);
        auto report = peer.report();
        EXPECT_TRUE(hasCommand(report, WILL, 36));
        EXPECT_TRUE(hasSubnegotiation(report, c.expected)) << report.dump();
    }
}

TEST(TrelkTelnet, BurstAfterNegotiationArrivesWholeAndCloseEndsPromptly)
{
    PeerServer peer("telnet", {"--burst", "300000"});
    kit::TransportOverrides t;
    t.telnetPassive = true;
    TrelkProcess trelk(args("-telnet", peer.port()), transport(t));
    EXPECT_EQ(trelk.waitExit(), 0);
    EXPECT_EQ(std::count(trelk.output().begin(), trelk.output().end(), 'X'), 300000);
    EXPECT_EQ(unhex(peer.report()["opening"]), ""); // this server negotiates nothing trelk has
}

TEST(TrelkTelnet, DefaultSettingsSupplyWhatTheSessionLeavesUnset)
{
    for (bool overridden : {false, true}) {
        SCOPED_TRACE(overridden ? "transport line wins" : "stored defaults");
        sshtest::TempDir storage;
        trelktest::writeDefaultSettings(storage.path(),
                                        {"TerminalType=vt220", "TerminalSpeed=9600,9600", "UserName=stored"});
        PeerServer peer("telnet", {"--negotiate"});
        kit::TransportOverrides t;
        t.telnetPassive = false;
        if (overridden)
            t.terminalType = "xterm-256color";
        TrelkProcess::Environment env = transport(t);
        env["ZIVADURO"] = storage.path();
        TrelkProcess trelk(args("-telnet", peer.port()), env);
        EXPECT_EQ(trelk.waitExit(), 0);
        auto report = peer.report();
        std::string type = overridden ? "xterm-256color" : "vt220";
        EXPECT_TRUE(hasSubnegotiation(report, std::string("\x18\x00", 2) + type)) << report.dump();
        EXPECT_TRUE(hasSubnegotiation(report, std::string("\x20\x00"
                                                          "9600,9600",
                                                          11)));
        EXPECT_TRUE(hasSubnegotiation(report, std::string("\x27\x00\x00USER\x01stored", 14)));
    }
}

// Character at a time, each read of the terminal goes out as one write: a 16 KiB paste takes a
// few, every byte in order (Telnet's Return as its new line).
TEST(TrelkTcp, APasteGoesOutInAFewWrites)
{
    const std::string paste = trelktest::pastedLines();
    std::string telnetLines = paste;
    for (std::size_t at = telnetLines.find('\r'); at != std::string::npos;
         at = telnetLines.find('\r', at + 2))
        telnetLines.insert(at + 1, "\n");
    const struct {
        const char *mode, *protocol;
        std::string received;
    } cases[] = {
        {"telnet-paste", "-telnet", telnetLines},
        {"rlogin-paste", "-rlogin", paste},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.protocol);
        PeerServer peer(c.mode, {"--count", std::to_string(c.received.size())});
        TrelkProcess trelk(args(c.protocol, peer.port()));
        ASSERT_TRUE(trelk.waitForOutput("ready\r\n")) << hex(trelk.output());
        trelk.type(paste);
        EXPECT_EQ(trelk.waitExit(), 0);
        const auto report = peer.report();
        EXPECT_EQ(unhex(report["received"]), c.received);
        EXPECT_LE(report["reads"].get<int>(), 64) << report["reads"];
        std::cout << c.protocol << ": " << report["reads"] << " reads\n";
    }
}

TEST(TrelkRlogin, GreetingCarriesUsersTerminalAndSpeed)
{
    struct Case {
        const char *name;
        std::optional<std::string> localUser;
        std::optional<std::string> speed;
        std::string expectedLocal, expectedSpeed;
    };
    const Case cases[] = {
        {"explicit UTF-8", "\xce\xba user | ;$'", "57600", "\xce\xba user | ;$'", "57600"},
        {"explicit empty", "", "1", "", "1"},
        {"default", std::nullopt, std::nullopt, "", "38400"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PeerServer peer("rlogin");
        kit::TransportOverrides t;
        t.rloginLocalUsername = c.localUser;
        t.rloginTerminalSpeed = c.speed;
        t.terminalType = "xterm";
        TrelkProcess trelk(args("-rlogin", peer.port(), {"-l", "op"}), transport(t));
        EXPECT_EQ(trelk.waitExit(), 0);
        auto report = peer.report();
        std::string greeting = unhex(report["greeting"]);
        std::string local = c.localUser ? c.expectedLocal : greeting.substr(1, greeting.find('\0', 1) - 1);
        if (!c.localUser) {
            EXPECT_FALSE(local.empty()); // our default: the login name of the user
        }
        EXPECT_EQ(greeting,
                  std::string(1, '\0') + local + '\0' + "op" + '\0' + "xterm/" + c.expectedSpeed + '\0')
            << report.dump();
        // The window size the server asked for with its urgent byte: 30 rows, 100 columns.
        EXPECT_EQ(report["window"], "ffff7373001e006400000000") << report.dump();
        // The server's zero byte is not shown.
        EXPECT_EQ(trelk.output().find('\0'), std::string::npos) << hex(trelk.output());
        EXPECT_NE(trelk.output().find("welcome\r\n"), std::string::npos) << hex(trelk.output());
    }
}

} // namespace
