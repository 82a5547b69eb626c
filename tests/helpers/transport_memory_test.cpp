/*
 * The keying transport driven in memory by a scripted server: the version exchange's refusals,
 * the strict key-exchange rule that KEXINIT is the server's first packet (the prefix-truncation
 * defence), what one call decodes of a long read, and the peer's disconnect text and algorithm
 * names reaching the caller sanitised.
 */
#include <gtest/gtest.h>

#include "../shared/hostile_text.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "ssh/base/bytes.h"
#include "ssh/io/poll_driver.h"
#include "ssh/transport/kexinit.h"
#include "ssh/transport/packet_codec.h"
#include "ssh/transport/transport.h"

namespace {

using namespace ssh;

std::optional<event::Closed> closedEvent(Transport &t)
{
    while (auto e = t.nextEvent())
        if (auto *c = std::get_if<event::Closed>(&*e))
            return *c;
    return std::nullopt;
}

KexinitLists serverLists(bool strict)
{
    KexinitLists l;
    l.kex = {"curve25519-sha256"};
    if (strict)
        l.kex.push_back("kex-strict-s-v00@openssh.com");
    l.hostKey = {"ssh-ed25519"};
    l.cipherCs = l.cipherSc = {"aes128-ctr"};
    l.macCs = l.macSc = {"hmac-sha2-256"};
    l.compCs = l.compSc = {"none"};
    return l;
}

Bytes serverKexinit(bool strict) { return buildKexinit(serverLists(strict)); }

// The server's bytes: banner lines, its identification, then plain packets.
Bytes script(const std::vector<Bytes> &packets, std::string_view preamble = "SSH-2.0-Scripted\r\n")
{
    Bytes wire(preamble.begin(), preamble.end());
    PacketCodec codec;
    for (const auto &p : packets)
        codec.send(p, wire);
    return wire;
}

Bytes ignorePacket() { return {2, 0, 0, 0, 0}; }

TEST(TransportMemory, RefusesAnythingButSsh2)
{
    for (const char *line : {"SSH-1.5-Old\r\n", "SSH-3.0-Future\r\n"}) {
        Transport t(TransportConfig{});
        t.start();
        std::string_view l(line);
        t.receive(asBytes(l));
        auto c = closedEvent(t);
        ASSERT_TRUE(c) << line;
        EXPECT_EQ(c->error, Error::versionMismatch);
    }
    // Lines before the identification are allowed; an endless one is not.
    Transport ok(TransportConfig{});
    ok.start();
    ok.receive(script({serverKexinit(true)}, "Welcome\r\nSSH-2.0-Scripted\r\n"));
    EXPECT_FALSE(closedEvent(ok));
    Transport flood(TransportConfig{});
    flood.start();
    flood.receive(Bytes(10000, 'x'));
    auto c = closedEvent(flood);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->error, Error::versionMismatch);
}

TEST(TransportMemory, StrictModeRefusesAPacketBeforeKexinit)
{
    Transport t(TransportConfig{});
    t.start();
    t.receive(script({ignorePacket(), serverKexinit(true)}));
    auto c = closedEvent(t);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->error, Error::protocol);
    EXPECT_NE(c->message.find("KEXINIT was not the server's first packet"), std::string::npos) << c->message;

    // Without the server's strict marker the same stream goes on to the key exchange.
    Transport lenient(TransportConfig{});
    lenient.start();
    size_t before = lenient.output().size();
    lenient.receive(script({ignorePacket(), serverKexinit(false)}));
    EXPECT_FALSE(closedEvent(lenient));
    EXPECT_FALSE(lenient.strictKex());
    EXPECT_GT(lenient.output().size(), before); // our ECDH init went out
}

TEST(TransportMemory, StrictModeRefusesIgnoreDuringTheFirstExchange)
{
    Transport t(TransportConfig{});
    t.start();
    t.receive(script({serverKexinit(true), ignorePacket()}));
    auto c = closedEvent(t);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->error, Error::protocol);
}

// `calls` calls' worth of 1 KiB IGNOREs and the server's KEXINIT behind them.
Bytes longRead(size_t calls)
{
    Bytes ignore;
    Writer w(ignore);
    w.u8(2);
    w.string(Bytes(1024 - 5, 0));
    std::vector<Bytes> packets(calls * Transport::decodedPerCall / ignore.size(), ignore);
    packets.push_back(serverKexinit(false));
    return script(packets);
}

TEST(TransportMemory, OneCallDecodesABoundedAmountOfALongRead)
{
    Transport t(TransportConfig{});
    t.start();
    const size_t before = t.output().size();
    t.receive(longRead(3));
    int calls = 1;
    for (; t.inputWaiting() && calls < 10; calls++) {
        EXPECT_FALSE(t.wantsInput());
        EXPECT_EQ(t.output().size(), before) << "the KEXINIT was taken at call " << calls;
        t.decodeWaiting();
    }
    EXPECT_EQ(calls, 4);
    EXPECT_TRUE(t.wantsInput());
    EXPECT_GT(t.output().size(), before); // our ECDH init went out
    EXPECT_FALSE(closedEvent(t));
}

TEST(TransportMemory, WhatAReadLeftWaitingIsDecodedWithNothingMoreToRead)
{
    // More than a step decodes is more than an unkeyed transport may buffer: here the owner's
    // queue is full after every call, so each step decodes one and ends with the rest waiting,
    // and the queue drains before the next turn. The socket never becomes readable again.
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    Transport t(TransportConfig{});
    int calls = 0;
    PollDriver driver(pair[0], t, [&] {
        calls++;
        driver.holdInput(true);
    });
    t.start();
    t.receive(longRead(3));
    bool taken = false;
    int turn = 0;
    for (; turn < 10 && !taken; turn++) {
        ASSERT_TRUE(t.inputWaiting());
        driver.holdInput(false);
        ASSERT_EQ(driver.timeoutMs(), 0) << "the loop would sleep with packets waiting, turn " << turn;
        pollfd entry = driver.pollEntry();
        ASSERT_GE(poll(&entry, 1, 0), 0);
        driver.step(entry.revents);
        ASSERT_EQ(calls, turn + 1) << "calls decoded past the hold";
        while (auto e = t.nextEvent())
            if (auto *log = std::get_if<event::Log>(&*e))
                taken = taken || log->text.starts_with("Using host key algorithm");
    }
    EXPECT_TRUE(taken);
    EXPECT_EQ(turn, 3); // the two calls' worth of IGNOREs left waiting, then the KEXINIT
    EXPECT_FALSE(t.inputWaiting());
    close(pair[1]);
}

TEST(TransportMemory, PeerDisconnectTextIsSanitised)
{
    Bytes m;
    Writer w(m);
    w.u8(1);
    w.u32(2);
    w.string("bad\x1b[31mthing\n");
    w.string("");
    Transport t(TransportConfig{});
    t.start();
    t.receive(script({serverKexinit(true), m}));
    auto c = closedEvent(t);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->error, Error::peerDisconnected);
    EXPECT_EQ(c->message, "Server sent disconnect message type 2 (protocol error): \"bad?[31mthing?\"");
}

TEST(TransportMemory, TheServersAlgorithmNamesAreShownSafelyWhenNoneIsShared)
{
    for (const auto &c : test_support::hostileTexts()) {
        SCOPED_TRACE(c.what);
        KexinitLists l = serverLists(true);
        l.hostKey = {c.text};
        Transport t(TransportConfig{});
        t.start();
        t.receive(script({buildKexinit(l)}));
        auto closed = closedEvent(t);
        ASSERT_TRUE(closed);
        EXPECT_EQ(closed->error, Error::noCommonAlgorithm);
        EXPECT_NE(closed->message.find("; server offered: " + c.shown + ")"), std::string::npos)
            << closed->message;
        test_support::expectPlainText(closed->message);
    }
}

TEST(TransportMemory, UnavailableIdentifiersAreReportedAndSkipped)
{
    auto built = buildOrder(AlgorithmFamily::kex,
                            {"ntru-curve25519", "mlkem-curve25519", "ecdh", "WARN", "dh-group1-sha1"});
    EXPECT_EQ(built.unavailable, (std::vector<std::string>{"ntru-curve25519", "mlkem-curve25519"}));
    ASSERT_EQ(built.order.names.size(), 6u);
    EXPECT_EQ(built.order.names[0], "curve25519-sha256");
    EXPECT_EQ(built.order.warnFrom, 5u);
    EXPECT_TRUE(built.order.belowWarn(5));
    EXPECT_EQ(unavailableLine(AlgorithmFamily::kex, "ntru-curve25519"),
              "Key exchange \"ntru-curve25519\" is not available in this build; skipped");

    auto hosts = buildOrder(AlgorithmFamily::hostKey, {"ed25519", "rsa", "WARN"}, {.certificates = true});
    EXPECT_EQ(hosts.order.names,
              (std::vector<std::string>{"ssh-ed25519-cert-v01@openssh.com", "ssh-ed25519",
                                        "rsa-sha2-512-cert-v01@openssh.com", "rsa-sha2-512",
                                        "rsa-sha2-256-cert-v01@openssh.com", "rsa-sha2-256", "ssh-rsa"}));
    EXPECT_EQ(hosts.order.warnFrom, 7u);
}

} // namespace
