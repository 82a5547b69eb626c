/*
 * The library's transport in process against the hostile python3 server
 * (fixtures/hostile_ssh_server.py): while the host key waits for a decision reading stops once
 * what the transport keeps behind the server's NEWKEYS is full (then only the server's hang-up is
 * watched) and little more may be buffered, a hang-up behind packets still to decode waits for
 * them (a DISCONNECT among them names the reason), and what was kept is decoded once the key is
 * accepted; a hold asked partway through a long compressed read stops it after the call that
 * decoded the events, a re-exchange the server never completes ends at its deadline, which stands
 * still while reading is held, and one due during a hold waits for the server to pause (a minute
 * of reading at most; a pause since the hold will do), a re-exchange to a weak key exchange,
 * cipher or MAC waits at its NEWKEYS for the caller, its deadline standing still, extension
 * information after authentication ends the connection; and the re-exchange forced whatever the
 * configured limits. Re-exchanges that repeat any before, of one set of algorithms or of two in
 * turn, are counted, and each different one logged whole.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <set>

#include "../shared/hex_text.h"
#include "../shared/temp_dir.h"
#include "support/test_client.h"
#include "support/trelk_harness.h"

#include "ssh/crypto/algorithms.h"

namespace {

using namespace ssh;
using sshtest::HostKeyPolicy;
using sshtest::TestClient;
using trelktest::PeerServer;

const char *const kHostile = "hostile_ssh_server.py";

TEST(HostileTransport, ReadingStopsAtWhatTheHostKeysWaitKeepsAndLittleMoreMayWait)
{
    PeerServer server("pretrust-flood", {}, kHostile);
    TestClient c(server.port(), TransportConfig{}, HostKeyPolicy::Hold);
    ASSERT_TRUE(c.runUntil([&] { return c.offer.has_value(); }, 30000)) << c.logs();
    // The flood behind the server's NEWKEYS is read until the transport keeps its bound of it.
    ASSERT_TRUE(c.runUntil([&] { return !c.transport().wantsInput(); }, 30000)) << c.logs();
    EXPECT_FALSE(c.transport().closed());
    EXPECT_EQ(c.driver().events() & POLLIN, 0);
    // Only the server's hang-up is watched for.
    EXPECT_EQ(c.driver().pollEntry().fd, c.driver().fd());
    EXPECT_EQ(c.driver().pollEntry().events, POLLRDHUP);
    nlohmann::json report = server.report(60000);
    EXPECT_TRUE(report.value("stalled", false)) << report.dump();
    EXPECT_GE(report.value("sent", size_t{0}), Transport::keptWhileDeciding) << report.dump();

    // Bytes pushed in regardless: beyond two packets' worth more is a protocol error.
    c.transport().receive(Bytes(2 * maxPacket + 1, 0x55));
    ASSERT_TRUE(c.runUntil([&] { return c.closed.has_value(); }, 5000));
    EXPECT_EQ(c.closed->error, Error::protocol);
    EXPECT_NE(c.closed->message.find("Too much data"), std::string::npos) << c.closed->message;
}

// A client of the hostile server in `mode` on a clock the test moves, logged in by "none".
struct ClockedClient {
    ClockedClient(const std::string &mode, const std::vector<std::string> &arguments,
                  TransportConfig config = {})
        : server(mode, arguments, kHostile), c(server.port(), onClock(clock, std::move(config)))
    {
    }

    static TransportConfig onClock(Millis &clock, TransportConfig config)
    {
        config.monotonic = [&clock] { return clock; };
        return config;
    }

    bool logIn()
    {
        return c.connectReady() && c.serviceRequest("ssh-userauth") && c.authNone("tester") == 52;
    }

    // The re-exchange's deadline is `left` away, and the connection open until it has passed.
    void expectEndAfter(Millis left)
    {
        ASSERT_EQ(c.transport().nextDeadline(), clock + left);
        clock += left - Millis(1);
        c.transport().tick();
        EXPECT_FALSE(c.transport().closed());
        clock += Millis(1);
        c.transport().tick();
        ASSERT_TRUE(c.runUntil([&] { return c.driver().finished(); }, 5000));
        ASSERT_TRUE(c.closed);
        EXPECT_EQ(c.closed->error, Error::kexFailed);
        EXPECT_NE(c.closed->message.find("did not complete the key re-exchange in time"), std::string::npos)
            << c.closed->message;
    }

    PeerServer server;
    Millis clock{1000};
    TestClient c;
};

TEST(HostileTransport, AReExchangeTheServerNeverCompletesEndsAtItsDeadline)
{
    // Started by us, and started by the server's KEXINIT.
    for (const char *after : {"nothing", "silent-rekey"}) {
        SCOPED_TRACE(after);
        ClockedClient client("logged-in", {"--after", after});
        TestClient &c = client.c;
        ASSERT_TRUE(client.logIn()) << c.logs();
        if (std::string(after) == "nothing")
            c.transport().requestRekey();
        ASSERT_TRUE(
            c.runUntil([&] { return c.transport().rekeying() && c.transport().output().empty(); }, 10000));
        client.expectEndAfter(Millis(60000));
        nlohmann::json report = client.server.report(30000);
        ASSERT_TRUE(report.contains("disconnect")) << report.dump();
        EXPECT_EQ(report["disconnect"]["reason"], 3); // key exchange failed
        EXPECT_EQ(report["types"][0], 20) << report.dump(); // our KEXINIT, never answered
    }
}

// The bytes that wait unread in a socket.
int unread(int fd)
{
    int n = 0;
    return ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}

// What the host key's wait kept behind the server's NEWKEYS, read whole while the question was
// open, is decoded once the key is accepted, every message of it, and the login goes on.
TEST(HostileTransport, WhatTheHostKeysWaitKeptIsDecodedOnceTheKeyIsAccepted)
{
    constexpr int kDebugs = 20000; // about 1.3 MiB, many reads and many calls' decoding
    sshtest::TempDir dir;
    const std::string go = dir.file("go");
    PeerServer server("connection",
                      {"--reply-acts", "debugs,pause", "--count", std::to_string(kDebugs), "--go", go},
                      kHostile);
    TestClient c(server.port(), TransportConfig{}, HostKeyPolicy::Hold);
    ASSERT_TRUE(c.runUntil(
        [&] { return c.offer && server.peek().value("pauses", 0) == 1 && unread(c.driver().fd()) == 0; },
        30000))
        << c.logs();
    c.transport().acceptHostKey();
    std::ofstream(go + ".1") << "go\n";
    const std::string line = "Server debug message: done";
    const auto shown = [&] { return std::count(c.log_lines.begin(), c.log_lines.end(), line); };
    ASSERT_TRUE(c.runUntil([&] { return c.ready && shown() == kDebugs; }, 30000)) << shown();
    EXPECT_TRUE(c.serviceRequest("ssh-userauth"));
    EXPECT_EQ(c.authNone("tester"), 52);
}

// The server's hang-up has come, seen on the socket without reading it.
bool hungUp(int fd)
{
    pollfd entry{fd, POLLRDHUP, 0};
    return poll(&entry, 1, 0) == 1 && (entry.revents & POLLRDHUP) != 0;
}

// While the host key waits, a hold asked with received packets still to decode leaves the
// server's hang-up behind them unwatched: the DISCONNECT among them is decoded first, once the
// hold ends, and ends the connection with its reason.
TEST(HostileTransport, AHangUpBehindPacketsWaitingToBeDecodedWaitsForThem)
{
    sshtest::TempDir dir;
    const std::string go = dir.file("go");
    // Two ignore messages larger than a call decodes, then the DISCONNECT and the hang-up.
    PeerServer server("connection",
                      {"--unkeyed-acts", "pause,ignores,disconnect,hang-up", "--text-size", "70000",
                       "--count", "2", "--reason-hex", test_support::hex("done"), "--go", go},
                      kHostile);
    TestClient c(server.port(), TransportConfig{}, HostKeyPolicy::Hold);
    ASSERT_TRUE(c.runUntil([&] { return c.offer && server.peek().value("pauses", 0) == 1; }, 30000))
        << c.logs();
    bool held = false;
    c.hold_input = [&] { return held = held || c.transport().inputWaiting(); };
    std::ofstream(go + ".1") << "go\n";
    ASSERT_TRUE(c.runUntil([&] { return held && hungUp(c.driver().fd()); }, 30000)) << c.logs();
    ASSERT_TRUE(c.transport().inputWaiting());
    EXPECT_FALSE(c.transport().closed());
    EXPECT_EQ(c.driver().pollEntry().fd, -1);

    c.hold_input = nullptr;
    c.driver().holdInput(false);
    ASSERT_TRUE(c.runUntil([&] { return c.closed.has_value(); }, 10000)) << c.logs();
    EXPECT_EQ(c.closed->error, Error::peerDisconnected);
    EXPECT_EQ(c.closed->message, "Server sent disconnect message type 11 (by application): \"done\"");
}

TEST(HostileTransport, AHoldAskedPartwayThroughALongCompressedReadStopsItWithinACall)
{
    // The server's compressed flood of displayed debug messages (1 KiB each) waits unread while
    // reading is held; released, a read of it decodes to thousands of messages, and the hold
    // asked again at the first is looked at after the call that decoded it, not at the step's
    // end.
    constexpr size_t kMessage = 1022; // each message's payload
    test_support::TempDir dir;
    const std::string go = dir.file("go");
    PeerServer server(
        "connection",
        {"--compression", "zlib", "--acts", "pause,debug-flood,pause", "--debug-count", "1500", "--go", go},
        kHostile);
    TransportConfig config;
    config.compression = compressionNames(true);
    TestClient c(server.port(), config);
    ASSERT_TRUE(c.connectReady() && c.serviceRequest("ssh-userauth") && c.authNone("tester") == 52)
        << c.logs();
    ASSERT_TRUE(c.hasLog("Initialised zlib (RFC1950) decompression")) << c.logs();
    auto flooded = [&] {
        return std::count_if(c.log_lines.begin(), c.log_lines.end(), [](const std::string &line) {
            return line.starts_with("Server debug message: flood");
        });
    };
    c.driver().holdInput(true);
    std::ofstream(go + ".1") << "go\n";
    ASSERT_TRUE(c.runUntil([&] { return server.peek().value("pauses", 0) == 2; }, 60000))
        << server.peek().dump();
    const int sent = server.peek().value("debugs", 0);
    ASSERT_EQ(flooded(), 0);

    c.hold_input = [&] { return flooded() > 0; };
    c.driver().holdInput(false);
    ASSERT_TRUE(c.runUntil([&] { return flooded() > 0; }, 10000)) << c.logs();
    EXPECT_TRUE(c.transport().inputWaiting()); // the read is decoded in part
    EXPECT_LE(static_cast<size_t>(flooded()), Transport::decodedPerCall / kMessage + 1)
        << "messages decoded before the hold was looked at";
    std::cout << flooded() << " messages decoded before the hold was looked at\n";

    // Released, every message comes.
    c.hold_input = nullptr;
    c.driver().holdInput(false);
    std::ofstream(go + ".2") << "go\n";
    ASSERT_TRUE(c.runUntil([&] { return c.closed.has_value(); }, 60000)) << c.logs();
    EXPECT_EQ(flooded(), sent);
}

TEST(HostileTransport, AReExchangeDeadlineCountsOnlyTheTimeTheServerIsRead)
{
    // The exchange starts as reading is held and the held time is twice the deadline: a server
    // that answered meanwhile is read once the hold ends, one that never answers still ends the
    // connection after its deadline's worth of reading.
    for (bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "answered while held" : "never answered");
        ClockedClient client(answers ? "connection" : "logged-in", {"--acts", "rekey"});
        TestClient &c = client.c;
        ASSERT_TRUE(client.logIn()) << c.logs();
        c.transport().requestRekey();
        c.driver().holdInput(true);
        ASSERT_TRUE(c.runUntil(
            [&] { return c.transport().output().empty() && (!answers || unread(c.driver().fd()) > 0); },
            10000));
        client.clock += Millis(120000);
        c.transport().tick();
        ASSERT_FALSE(c.transport().closed()) << c.logs();
        EXPECT_EQ(c.driver().timeoutMs(), -1);
        c.driver().holdInput(false);
        if (answers) {
            ASSERT_TRUE(c.runUntil([&] { return c.rekeys_done == 1; }, 10000)) << c.logs();
            EXPECT_TRUE(c.hasLog("Key re-exchange complete")) << c.logs();
            continue;
        }
        // 10 s read, held again for longer than the deadline, then the 50 s left.
        client.clock += Millis(10000);
        c.transport().tick();
        c.driver().holdInput(true);
        client.clock += Millis(120000);
        c.transport().tick();
        c.driver().holdInput(false);
        client.expectEndAfter(Millis(50000));
    }
}

// The algorithms below the marker among those a re-exchange chose.
std::set<std::string> weakNames(const NegotiatedAlgorithms &n)
{
    std::set<std::string> names;
    for (const AlgorithmChoice *choice : {&n.kex, &n.cipherOut, &n.cipherIn, &n.macOut, &n.macIn})
        if (choice->belowWarn)
            names.insert(choice->name);
    return names;
}

TEST(HostileTransport, AReExchangeToAWeakAlgorithmWaitsForTheCallerItsDeadlineStandingStill)
{
    // The server's re-exchange or ours; one of the key exchange, the cipher and the MAC below
    // the stock marker, or none. Held twice the deadline, the exchange still waits at its NEWKEYS,
    // and completes once the caller goes on.
    const struct {
        const char *what;
        std::vector<std::string> arguments;
        bool ours;
        std::set<std::string> weak;
    } cases[] = {
        {"the server's, to Blowfish",
         {"--acts", "rekeys", "--count", "1", "--rekey-ciphers", "blowfish-cbc"},
         false,
         {"blowfish-cbc"}},
        {"ours, to HMAC-MD5", {"--acts", "rekey", "--rekey-macs", "hmac-md5"}, true, {"hmac-md5"}},
        {"the server's, to group 1",
         {"--acts", "rekeys", "--count", "1", "--rekey-kex", "diffie-hellman-group1-sha1"},
         false,
         {"diffie-hellman-group1-sha1"}},
        {"the server's, to AES-CBC",
         {"--acts", "rekeys", "--count", "1", "--rekey-ciphers", "aes128-cbc"},
         false,
         {}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        ClockedClient client("connection", k.arguments);
        TestClient &c = client.c;
        c.hold_weak_algorithms = true;
        ASSERT_TRUE(client.logIn()) << c.logs();
        if (k.ours)
            c.transport().requestRekey();
        const auto keyed = [&] {
            return std::count_if(c.log_lines.begin(), c.log_lines.end(), [](const std::string &line) {
                return line.find(" outbound encryption") != std::string::npos;
            });
        };
        if (k.weak.empty()) {
            ASSERT_TRUE(c.runUntil([&] { return c.rekeys_done == 1; }, 10000)) << c.logs();
            EXPECT_TRUE(c.weak_exchanges.empty());
            continue;
        }
        ASSERT_TRUE(c.runUntil([&] { return !c.weak_exchanges.empty(); }, 10000)) << c.logs();
        EXPECT_EQ(weakNames(c.weak_exchanges[0]), k.weak);
        EXPECT_TRUE(c.transport().awaitingDecision());
        EXPECT_EQ(c.driver().timeoutMs(), -1);
        client.clock += Millis(120000);
        c.transport().tick();
        ASSERT_FALSE(c.transport().closed()) << c.logs();
        EXPECT_EQ(keyed(), 1) << c.logs(); // the first exchange's keys alone
        EXPECT_EQ(c.rekeys_done, 0);

        c.transport().acceptAlgorithms();
        ASSERT_TRUE(c.runUntil([&] { return c.rekeys_done == 1; }, 10000)) << c.logs();
        EXPECT_EQ(keyed(), 2) << c.logs();
        EXPECT_EQ(c.weak_exchanges.size(), 1u);
        // The server's DISCONNECT after it reads under the new keys.
        ASSERT_TRUE(c.runUntil([&] { return c.closed.has_value(); }, 10000)) << c.logs();
        EXPECT_EQ(c.closed->error, Error::peerDisconnected) << c.closed->message;
    }
}

TEST(HostileTransport, AReExchangeDueWhileReadingIsHeldWaitsForTheServerToPause)
{
    // The server floods channel opens into the hold and answers a re-exchange only once it has
    // counted every refusal: begun during the hold, the refusals would wait in the exchange's
    // queue (made small here) behind its reply, and overflow it.
    constexpr int opens = 5000;
    TransportConfig config;
    config.maxHeldBytes = 64 * 1024;
    for (bool timer : {false, true}) {
        SCOPED_TRACE(timer ? "the rekey timer" : "asked for");
        test_support::TempDir dir;
        const std::string go = dir.file("go");
        ClockedClient client(
            "connection", {"--acts", "pause,flood,pause,rekey", "--count", std::to_string(opens), "--go", go},
            config);
        TestClient &c = client.c;
        ASSERT_TRUE(client.logIn()) << c.logs();
        c.connection();
        c.driver().holdInput(true);
        std::ofstream(go + ".1") << "go\n";
        if (timer) {
            client.clock += std::chrono::minutes(60);
            c.transport().tick();
        } else {
            c.transport().requestRekey();
        }
        ASSERT_TRUE(c.runUntil([&] { return unread(c.driver().fd()) > 0; }, 10000));
        EXPECT_FALSE(c.transport().rekeying());
        EXPECT_EQ(c.driver().timeoutMs(), -1);
        c.driver().holdInput(false);

        // Every open is answered at once; with the clock standing the server never pauses.
        ASSERT_TRUE(c.runUntil([&] { return client.server.peek().value("refused", 0) == opens; }, 60000))
            << c.logs();
        EXPECT_TRUE(c.rekeys_started.empty());
        EXPECT_EQ(c.driver().timeoutMs(), 2000);
        client.clock += Millis(2000);
        c.transport().tick();
        ASSERT_TRUE(c.transport().rekeying());
        std::ofstream(go + ".2") << "go\n";
        ASSERT_TRUE(c.runUntil([&] { return c.rekeys_done == 1; }, 30000)) << c.logs();
        EXPECT_EQ(c.rekeys_started,
                  std::vector<RekeyReason>{timer ? RekeyReason::timeout : RekeyReason::userRequest});
        // The session goes on to the server's own end after its acts.
        ASSERT_TRUE(c.runUntil([&] { return c.closed.has_value(); }, 30000));
        EXPECT_EQ(c.closed->error, Error::peerDisconnected) << c.closed->message;
    }
}

TEST(HostileTransport, AReExchangeWaitingForAPauseBeginsAfterAMinuteOfReadingAtMost)
{
    // Reading resumed for 1.5 s at a time never sees the 2 s pause; the held time between does
    // not count towards the minute.
    ClockedClient client("connection", {"--acts", "rekey"});
    TestClient &c = client.c;
    ASSERT_TRUE(client.logIn()) << c.logs();
    c.driver().holdInput(true);
    c.transport().requestRekey();
    for (int reading = 1500; reading <= 60000; reading += 1500) {
        client.clock += Millis(30000);
        c.driver().holdInput(false);
        client.clock += Millis(1500);
        c.transport().tick();
        ASSERT_EQ(c.transport().rekeying(), reading == 60000) << reading;
        c.driver().holdInput(true);
    }
    c.driver().holdInput(false);
    ASSERT_TRUE(c.runUntil([&] { return c.rekeys_done == 1; }, 10000)) << c.logs();
    EXPECT_EQ(c.rekeys_started, std::vector<RekeyReason>{RekeyReason::userRequest});
}

TEST(HostileTransport, AReExchangeAfterAHoldTheServerHasPausedSinceBeginsAtOnce)
{
    // The pause came between the release and the server's next message, which was just read.
    test_support::TempDir dir;
    const std::string go = dir.file("go");
    ClockedClient client("connection", {"--acts", "pause,debug,rekey", "--display", "--go", go});
    TestClient &c = client.c;
    ASSERT_TRUE(client.logIn()) << c.logs();
    c.driver().holdInput(true);
    c.driver().holdInput(false);
    client.clock += Millis(2000);
    std::ofstream(go + ".1") << "go\n";
    ASSERT_TRUE(c.runUntil([&] { return c.hasLog("Server debug message"); }, 10000)) << c.logs();
    c.transport().requestRekey();
    EXPECT_TRUE(c.transport().rekeying());
    ASSERT_TRUE(c.runUntil([&] { return c.rekeys_done == 1; }, 10000)) << c.logs();
}

// How many of `lines` hold `needle`.
size_t linesWith(const std::vector<std::string> &lines, const std::string &needle)
{
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string &line) {
        return line.find(needle) != std::string::npos;
    }));
}

// The lines of a re-exchange of the hostile server's curve under `header`, with `cipher` both ways.
std::vector<std::string> exchangeLines(const std::string &header, const std::string &cipher)
{
    return {header,
            "Using host key algorithm ssh-ed25519",
            "Doing ECDH key exchange with curve Curve25519 and hash SHA-256",
            "Initialised " + cipher + " outbound encryption",
            "Initialised HMAC-SHA-256 outbound MAC algorithm",
            "Initialised " + cipher + " inbound encryption",
            "Initialised HMAC-SHA-256 inbound MAC algorithm",
            "Key re-exchange complete"};
}

// The server re-keys 14 times a second: a hundred times, then once when we ask, then a hundred
// times more; or 300 times, alternating between two ciphers. Each different exchange logs all
// its lines under its header (the server's first, ours; each cipher's first), and those that
// repeat one before are counted, every five seconds and once more at the end.
TEST(HostileTransport, ReExchangesThatRepeatAnyBeforeAreLoggedOnceAndCounted)
{
    const std::string server = "Server initiated key re-exchange", ctr = "AES-128 SDCTR";
    struct Case {
        const char *what;
        std::vector<std::string> arguments;
        int before, after; // the server's re-exchanges before ours and after; none of ours when 0
        std::vector<std::vector<std::string>> shown; // the exchanges logged, in turn
        size_t counts; // some 5 s of exchanges each, then the total
    } cases[] = {
        {"one cipher, ours between",
         {"--acts", "rekeys,rekey,rekeys", "--count", "100"},
         100,
         100,
         {exchangeLines(server, ctr), exchangeLines("Initiating key re-exchange at user request", ctr)},
         3},
        {"two ciphers in turn",
         {"--acts", "rekeys", "--count", "300", "--rekey-ciphers", "aes128-ctr,aes128-cbc"},
         300,
         0,
         {exchangeLines(server, ctr), exchangeLines(server, "AES-128 CBC")},
         5},
    };
    const Millis apart(1000 / 14);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        ClockedClient client("connection", k.arguments);
        TestClient &c = client.c;
        ASSERT_TRUE(client.logIn()) << c.logs();
        const size_t before = c.log_lines.size();
        // Each exchange done moves the clock on by its share of a second.
        auto exchange = [&](int upTo) {
            while (c.rekeys_done < upTo) {
                const int seen = c.rekeys_done;
                ASSERT_TRUE(c.runUntil([&] { return c.rekeys_done > seen; }, 30000)) << seen << "\n"
                                                                                     << c.logs();
                client.clock += apart * (c.rekeys_done - seen);
            }
        };
        const int all = k.before + (k.after > 0 ? 1 + k.after : 0);
        exchange(k.before);
        if (k.after > 0) {
            c.transport().requestRekey();
            exchange(all);
        }
        ASSERT_TRUE(c.runUntil([&] { return c.closed.has_value(); }, 30000)) << c.logs();
        const std::string counted = " key re-exchanges in all, lines repeating earlier ones left out";
        std::vector<std::string> exchanges, counts;
        std::string shown;
        for (auto line = c.log_lines.begin() + static_cast<std::ptrdiff_t>(before); line != c.log_lines.end();
             ++line) {
            (line->find(counted) != std::string::npos ? counts : exchanges).push_back(*line);
            shown += *line + "\n";
        }
        std::vector<std::string> expected;
        for (const std::vector<std::string> &lines : k.shown)
            expected.insert(expected.end(), lines.begin(), lines.end());
        EXPECT_EQ(exchanges, expected) << shown;
        EXPECT_EQ(counts.size(), k.counts) << shown;
        EXPECT_EQ(linesWith(counts, std::to_string(all) + counted), 1u) << shown;
    }
}

TEST(HostileTransport, MessagesWhereTheProtocolForbidsThemEndTheConnection)
{
    struct Case {
        const char *after;
        const char *sentence; // empty: the connection goes on
    };
    for (Case k : {Case{"late-ext-info", "Unexpected extension information"}, Case{"early-ext-info", ""}}) {
        SCOPED_TRACE(k.after);
        PeerServer server("logged-in", {"--after", k.after}, kHostile);
        TestClient c(server.port(), TransportConfig{});
        ASSERT_TRUE(c.connectReady()) << c.logs();
        ASSERT_TRUE(c.serviceRequest("ssh-userauth"));
        ASSERT_EQ(c.authNone("tester"), 52);
        if (*k.sentence) {
            ASSERT_TRUE(c.runUntil([&] { return c.closed.has_value(); }, 10000));
            EXPECT_EQ(c.closed->error, Error::protocol);
            EXPECT_NE(c.closed->message.find(k.sentence), std::string::npos) << c.closed->message;
        } else {
            EXPECT_FALSE(c.closed);
            EXPECT_EQ(c.transport().serverSigAlgs(), std::vector<std::string>{"ssh-ed25519"});
        }
    }
}

TEST(RekeyLimits, ForcedWhateverTheSettings)
{
    const CipherAlg &aes = *findCipher("aes128-ctr"), &des3 = *findCipher("3des-cbc");
    const CipherAlg &chacha = *findCipher("chacha20-poly1305@openssh.com");
    struct Case {
        const CipherAlg &cipher;
        uint64_t packets, bytes;
        bool forced;
    };
    const uint64_t gib = uint64_t{1} << 30;
    for (const Case &k : {Case{aes, (1u << 31) - 1, 1000, false}, Case{aes, 1u << 31, 1000, true},
                          Case{chacha, 1u << 31, 0, true}, Case{chacha, 1000, 1000 * gib, false},
                          Case{des3, 1000, gib - 1, false}, Case{des3, 1000, gib, true},
                          Case{aes, 1000, 64 * gib - 1, false}, Case{aes, 1000, 64 * gib, true}}) {
        SCOPED_TRACE(std::string(k.cipher.name) + " " + std::to_string(k.packets) + " " +
                     std::to_string(k.bytes));
        EXPECT_EQ(rekeyForced(k.packets, k.bytes, k.cipher), k.forced);
    }
}

} // namespace
