/*
 * The transport against python3-asyncssh, an independent server that still offers what OpenSSH
 * dropped: Blowfish, Arcfour, single DES, the 3072- and 6144-bit groups, RSA key exchange,
 * Ed448 host keys, plain zlib; and a server that starts re-exchanges by itself.
 */
#include <gtest/gtest.h>

#include "ssh/transport/transport.h"
#include "support/sshd_server.h"
#include "support/test_client.h"

namespace {

using namespace sshtest;
using ssh::AlgorithmOrder;
using ssh::TransportConfig;

AlgorithmOrder only(const std::string &name) { return AlgorithmOrder{{name}, SIZE_MAX}; }

class AsyncsshTransport : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new AsyncsshServer(); }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(server_->running()) << "asyncssh fixture did not start"; }

    // The fixture needs no authentication, so "none" succeeds and a command can run.
    static void session(TransportConfig config, const std::string &what,
                        const std::function<void(TestClient &)> &check = nullptr)
    {
        TestClient c(server_->port(), std::move(config));
        ASSERT_TRUE(c.connectReady(30000)) << what << "\n" << c.logs();
        ASSERT_TRUE(c.serviceRequest("ssh-userauth")) << what;
        ASSERT_EQ(c.authNone("test"), 52) << what;
        auto out = c.exec("bytes 50000");
        ASSERT_TRUE(out) << what << "\n" << c.logs();
        EXPECT_EQ(out->size(), 50003u) << what;
        if (check)
            check(c);
    }

    static AsyncsshServer *server_;
};

AsyncsshServer *AsyncsshTransport::server_ = nullptr;

TEST_F(AsyncsshTransport, CiphersOpenSshNoLongerOffers)
{
    struct {
        const char *name, *label;
    } cases[] = {{"blowfish-cbc", "Blowfish-128 CBC"},
                 {"arcfour256", "Arcfour-256"},
                 {"arcfour128", "Arcfour-128"},
                 {"des-cbc", "single-DES CBC"}};
    for (const auto &k : cases) {
        TransportConfig config;
        config.cipher = only(k.name);
        session(config, k.name, [&](TestClient &c) {
            EXPECT_TRUE(c.hasLog(std::string("Initialised ") + k.label + " outbound encryption")) << c.logs();
            EXPECT_TRUE(c.hasLog(std::string("Initialised ") + k.label + " inbound encryption"));
        });
    }
}

TEST_F(AsyncsshTransport, SingleDesFollowsItsSwitch)
{
    auto with = ssh::buildOrder(ssh::AlgorithmFamily::cipher, {"des", "aes"}, {.singleDes = true}).order;
    auto without = ssh::buildOrder(ssh::AlgorithmFamily::cipher, {"des", "aes"}, {.singleDes = false}).order;
    TransportConfig on, off;
    on.cipher = with;
    off.cipher = without;
    session(on, "des on",
            [](TestClient &c) { EXPECT_EQ(c.transport().negotiated().cipherOut.name, "des-cbc"); });
    session(off, "des off",
            [](TestClient &c) { EXPECT_EQ(c.transport().negotiated().cipherOut.name, "aes256-ctr"); });
}

TEST_F(AsyncsshTransport, KeyExchangesOpenSshNoLongerOffers)
{
    for (const char *kex : {"diffie-hellman-group15-sha512", "diffie-hellman-group17-sha512",
                            "rsa2048-sha256", "rsa1024-sha1"}) {
        TransportConfig config;
        config.kex = only(kex);
        session(config, kex, [&](TestClient &c) { EXPECT_EQ(c.transport().negotiated().kex.name, kex); });
    }
}

TEST_F(AsyncsshTransport, Ed448HostKeyAndPlainZlib)
{
    TransportConfig config;
    config.hostKey = only("ssh-ed448");
    config.compression = ssh::compressionNames(true);
    session(config, "ed448", [](TestClient &c) {
        ASSERT_TRUE(c.offer);
        EXPECT_EQ(c.offer->keyType, "ssh-ed448");
        EXPECT_EQ(c.offer->bits, 448);
        EXPECT_EQ(c.transport().negotiated().compressionIn.name, "zlib@openssh.com");
    });
    TransportConfig plain;
    plain.compression = {"zlib"};
    session(plain, "zlib", [](TestClient &c) {
        EXPECT_TRUE(c.hasLog("Initialised zlib (RFC1950) compression")) << c.logs();
        EXPECT_TRUE(c.hasLog("Initialised zlib (RFC1950) decompression"));
    });
}

TEST(AsyncsshServerRekey, ServerInitiatedReexchangeKeepsTrafficFlowing)
{
    AsyncsshServer server(32768);
    ASSERT_TRUE(server.running());
    TransportConfig config;
    TestClient c(server.port(), config);
    ASSERT_TRUE(c.connectReady(30000)) << c.logs();
    ASSERT_TRUE(c.serviceRequest("ssh-userauth"));
    ASSERT_EQ(c.authNone("test"), 52);
    auto out = c.exec("bytes 300000");
    ASSERT_TRUE(out) << c.logs();
    EXPECT_EQ(out->size(), 300003u);
    ASSERT_FALSE(c.rekeys_started.empty()) << c.logs();
    EXPECT_EQ(c.rekeys_started[0], ssh::RekeyReason::serverRequest);
    EXPECT_TRUE(c.runUntil([&] { return c.rekeys_done >= 1; })) << c.logs();
    EXPECT_TRUE(c.hasLog("Server initiated key re-exchange"));
    // Traffic after the re-exchange.
    auto again = c.exec("bytes 1000");
    ASSERT_TRUE(again) << c.logs();
    EXPECT_EQ(again->size(), 1003u);
}

} // namespace
