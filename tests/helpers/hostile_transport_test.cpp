/*
 * The library's transport in process against the hostile python3 server
 * (fixtures/hostile_ssh_server.py): nothing is read while the host key waits for a decision and
 * little may be buffered before NEWKEYS, a re-exchange the server never completes ends at its
 * deadline, extension information after authentication ends the connection; and the re-exchange forced whatever the configured limits.
 */
#include <gtest/gtest.h>

#include "support/test_client.h"
#include "support/trelk_harness.h"

#include "ssh/crypto/algorithms.h"

namespace {

using namespace ssh;
using sshtest::HostKeyPolicy;
using sshtest::TestClient;
using trelktest::PeerServer;

const char *const kHostile = "hostile_ssh_server.py";

TEST(HostileTransport, NothingIsReadWhileTheHostKeyWaitsAndLittleMayWaitUnkeyed)
{
    PeerServer server("pretrust-flood", {}, kHostile);
    TestClient c(server.port(), TransportConfig{}, HostKeyPolicy::Hold);
    ASSERT_TRUE(c.runUntil([&] { return c.offer.has_value(); }, 30000)) << c.logs();
    EXPECT_FALSE(c.transport().wantsInput());
    EXPECT_EQ(c.driver().events() & POLLIN, 0);
    EXPECT_EQ(c.driver().pollEntry().fd, -1);
    EXPECT_TRUE(server.report(60000).value("stalled", false));

    // Bytes pushed in regardless: beyond two packets' worth before NEWKEYS is a protocol error.
    c.transport().receive(Bytes(2 * maxPacket + 1, 0x55));
    ASSERT_TRUE(c.runUntil([&] { return c.closed.has_value(); }, 5000));
    EXPECT_EQ(c.closed->error, Error::protocol);
    EXPECT_NE(c.closed->message.find("Too much data"), std::string::npos) << c.closed->message;
}

TEST(HostileTransport, AReExchangeTheServerNeverCompletesEndsAtItsDeadline)
{
    // Started by us, and started by the server's KEXINIT.
    for (const char *after : {"nothing", "silent-rekey"}) {
        SCOPED_TRACE(after);
        PeerServer server("logged-in", {"--after", after}, kHostile);
        Millis clock{1000};
        TransportConfig config;
        config.monotonic = [&] { return clock; };
        TestClient c(server.port(), config);
        ASSERT_TRUE(c.connectReady()) << c.logs();
        ASSERT_TRUE(c.serviceRequest("ssh-userauth"));
        ASSERT_EQ(c.authNone("tester"), 52);
        if (std::string(after) == "nothing")
            c.transport().requestRekey();
        ASSERT_TRUE(
            c.runUntil([&] { return c.transport().rekeying() && c.transport().output().empty(); }, 10000));
        ASSERT_EQ(c.transport().nextDeadline(), clock + Millis(60000));
        clock += Millis(59999);
        c.transport().tick();
        EXPECT_FALSE(c.transport().closed());
        clock += Millis(1);
        c.transport().tick();
        ASSERT_TRUE(c.runUntil([&] { return c.driver().finished(); }, 5000));
        ASSERT_TRUE(c.closed);
        EXPECT_EQ(c.closed->error, Error::kexFailed);
        EXPECT_NE(c.closed->message.find("did not complete the key re-exchange in time"), std::string::npos)
            << c.closed->message;
        nlohmann::json report = server.report(30000);
        ASSERT_TRUE(report.contains("disconnect")) << report.dump();
        EXPECT_EQ(report["disconnect"]["reason"], 3); // key exchange failed
        EXPECT_EQ(report["types"][0], 20) << report.dump(); // our KEXINIT, never answered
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
