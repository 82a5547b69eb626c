/*
 * The transport against OpenSSH sshd started by the test: each cipher, MAC, key exchange and
 * host-key algorithm both support negotiates and carries data in one short connection; both
 * compression forms; re-exchange by data, by time and on request with traffic continuing; the
 * negotiated algorithms and the warn marker before authentication; host certificates.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ssh/transport/transport.h"
#include "support/shared_sshd_test.h"
#include "support/sshd_server.h"
#include "support/test_client.h"

namespace {

using namespace sshtest;
using ssh::AlgorithmOrder;
using ssh::TransportConfig;

class SshdTransport : public SharedSshdTest {
protected:
    // Connects, then proves both directions work under the negotiated keys: a service request,
    // a refused "none" authentication, and a large ignored packet followed by another round trip.
    static void connectAndCarry(TransportConfig config, const std::string &what,
                                const std::function<void(TestClient &)> &check = nullptr)
    {
        TestClient c(server_->port(), std::move(config));
        ASSERT_TRUE(c.connectReady()) << what << "\n" << c.logs();
        ASSERT_TRUE(c.serviceRequest("ssh-userauth")) << what << "\n" << c.logs();
        ASSERT_EQ(c.authNone("root"), 51) << what;
        ASSERT_TRUE(c.sendIgnore(60000)) << what;
        ASSERT_EQ(c.authNone("root"), 51) << what << "\n" << c.logs();
        if (check)
            check(c);
    }
};

AlgorithmOrder only(const std::string &name) { return AlgorithmOrder{{name}, SIZE_MAX}; }

TEST_F(SshdTransport, EveryCipherNegotiatesAndCarriesData)
{
    for (const char *cipher :
         {"chacha20-poly1305@openssh.com", "aes256-gcm@openssh.com", "aes128-gcm@openssh.com", "aes256-ctr",
          "aes192-ctr", "aes128-ctr", "aes256-cbc", "aes192-cbc", "aes128-cbc", "3des-cbc"}) {
        TransportConfig config;
        config.cipher = only(cipher);
        connectAndCarry(config, cipher, [&](TestClient &c) {
            EXPECT_EQ(c.transport().negotiated().cipherOut.name, cipher);
            EXPECT_EQ(c.transport().negotiated().cipherIn.name, cipher);
            std::string label = c.transport().negotiated().cipherOut.label;
            EXPECT_TRUE(c.hasLog("Initialised " + label + " outbound encryption")) << c.logs();
            EXPECT_TRUE(c.hasLog("Initialised " + label + " inbound encryption")) << c.logs();
        });
    }
}

TEST_F(SshdTransport, EveryMacNegotiatesAndCarriesData)
{
    for (const char *mac :
         {"hmac-sha2-256-etm@openssh.com", "hmac-sha2-512-etm@openssh.com", "hmac-sha1-etm@openssh.com",
          "hmac-sha2-256", "hmac-sha2-512", "hmac-sha1", "hmac-sha1-96", "hmac-md5"}) {
        TransportConfig config;
        config.cipher = only("aes128-ctr");
        config.macs = {mac};
        connectAndCarry(config, mac,
                        [&](TestClient &c) { EXPECT_EQ(c.transport().negotiated().macIn.name, mac); });
    }
}

TEST_F(SshdTransport, EveryKeyExchangeNegotiatesAndCarriesData)
{
    for (const char *kex :
         {"curve25519-sha256", "curve25519-sha256@libssh.org", "ecdh-sha2-nistp256", "ecdh-sha2-nistp384",
          "ecdh-sha2-nistp521", "diffie-hellman-group-exchange-sha256", "diffie-hellman-group-exchange-sha1",
          "diffie-hellman-group18-sha512", "diffie-hellman-group16-sha512", "diffie-hellman-group14-sha256",
          "diffie-hellman-group14-sha1", "diffie-hellman-group1-sha1"}) {
        TransportConfig config;
        config.kex = only(kex);
        connectAndCarry(config, kex, [&](TestClient &c) {
            EXPECT_EQ(c.transport().negotiated().kex.name, kex);
            bool ecdh = std::string(kex).find("diffie-hellman") == std::string::npos;
            EXPECT_TRUE(c.hasLog(ecdh ? "ECDH" : "Diffie-Hellman")) << c.logs();
        });
    }
}

TEST_F(SshdTransport, EveryHostKeyTypeVerifies)
{
    struct {
        const char *alg, *type;
        int bits;
    } cases[] = {
        {"ssh-ed25519", "ssh-ed25519", 255},
        {"ecdsa-sha2-nistp256", "ecdsa-sha2-nistp256", 256},
        {"ecdsa-sha2-nistp384", "ecdsa-sha2-nistp384", 384},
        {"ecdsa-sha2-nistp521", "ecdsa-sha2-nistp521", 521},
        {"rsa-sha2-512", "ssh-rsa", 2048},
        {"rsa-sha2-256", "ssh-rsa", 2048},
        {"ssh-rsa", "ssh-rsa", 2048},
        {"ssh-dss", "ssh-dss", 1024},
    };
    for (const auto &k : cases) {
        TransportConfig config;
        config.hostKey = only(k.alg);
        connectAndCarry(config, k.alg, [&](TestClient &c) {
            ASSERT_TRUE(c.offer);
            EXPECT_EQ(c.offer->algorithm, k.alg);
            EXPECT_EQ(c.offer->keyType, k.type);
            EXPECT_EQ(c.offer->bits, k.bits);
            EXPECT_FALSE(c.offer->certificate);
            // The fingerprint is the one ssh-keygen reports for the server's key file.
            std::string file = std::string(k.type) == "ssh-ed25519" ? "host_ed25519"
                               : std::string(k.type) == "ssh-rsa"   ? "host_rsa"
                               : std::string(k.type) == "ssh-dss"
                                   ? "host_dsa"
                                   : "host_ecdsa" + std::to_string(k.bits == 521 ? 521 : k.bits);
            std::string out;
            run("ssh-keygen -l -E sha256 -f " + server_->dir().file(file + ".pub"), &out);
            EXPECT_NE(out.find(c.offer->fingerprint), std::string::npos)
                << out << " vs " << c.offer->fingerprint;
        });
    }
}

TEST_F(SshdTransport, StrictKeyExchangeAndServerSignatureAlgorithms)
{
    TestClient c(server_->port(), TransportConfig{});
    ASSERT_TRUE(c.connectReady());
    EXPECT_TRUE(c.transport().strictKex());
    ASSERT_TRUE(c.serviceRequest("ssh-userauth"));
    const auto &algs = c.transport().serverSigAlgs();
    EXPECT_NE(std::find(algs.begin(), algs.end(), "rsa-sha2-512"), algs.end());
}

TEST_F(SshdTransport, DelayedCompressionStartsAfterAuthentication)
{
    TransportConfig config;
    config.compression = ssh::compressionNames(true);
    TestClient c(server_->port(), config);
    ASSERT_TRUE(c.connectReady()) << c.logs();
    EXPECT_EQ(c.transport().negotiated().compressionOut.name, "zlib@openssh.com");
    ASSERT_TRUE(c.serviceRequest("ssh-userauth"));
    EXPECT_FALSE(c.hasLog("Started zlib"));
    ASSERT_TRUE(c.authPublickey("root", server_->userKeyPath())) << c.logs();
    EXPECT_TRUE(c.hasLog("Started zlib (RFC1950) compression")) << c.logs();
    auto out = c.exec("head -c 300000 /dev/zero; echo done");
    ASSERT_TRUE(out) << c.logs();
    EXPECT_EQ(out->size(), 300005u);
}

TEST_F(SshdTransport, RekeyByDataKeepsTrafficFlowing)
{
    TransportConfig config;
    config.rekeyBytes = 16 * 1024;
    TestClient c(server_->port(), config);
    ASSERT_TRUE(c.connectReady());
    ASSERT_TRUE(c.serviceRequest("ssh-userauth"));
    ASSERT_TRUE(c.authPublickey("root", server_->userKeyPath()));
    // The mark is written only once the client has finished a re-exchange: it crosses new keys.
    const TempDir marks;
    const std::string rekeyed = marks.file("rekeyed");
    c.on_rekey_done = [&] { writeFile(rekeyed, ""); };
    auto out =
        c.exec("head -c 98304 /dev/zero; while [ ! -e '" + rekeyed + "' ]; do sleep 0.05; done; printf MARK");
    ASSERT_TRUE(out) << c.logs();
    EXPECT_EQ(out->size(), 98304u + 4);
    EXPECT_EQ(out->substr(out->size() - 4), "MARK");
    EXPECT_TRUE(c.hasLog("Initiating key re-exchange (too much data")) << c.logs();
    EXPECT_GE(c.rekeys_done, 1) << c.logs();
}

TEST_F(SshdTransport, RekeyByTimeOnAnIdleConnection)
{
    TransportConfig config;
    config.rekeyInterval = std::chrono::milliseconds(700);
    config.rekeyBytes = 0;
    TestClient c(server_->port(), config);
    ASSERT_TRUE(c.connectReady());
    ASSERT_TRUE(c.serviceRequest("ssh-userauth"));
    ASSERT_TRUE(c.authPublickey("root", server_->userKeyPath())) << c.logs();
    ASSERT_TRUE(c.runUntil([&] { return c.rekeys_done >= 1; }, 5000)) << c.logs();
    ASSERT_FALSE(c.rekeys_started.empty());
    EXPECT_EQ(c.rekeys_started[0], ssh::RekeyReason::timeout);
    EXPECT_TRUE(c.hasLog("Initiating key re-exchange (timeout)"));
    auto out = c.exec("echo after");
    ASSERT_TRUE(out) << c.logs();
    EXPECT_EQ(*out, "after\n");
}

TEST_F(SshdTransport, RekeyByTimeWaitsOnTheConfiguredClock)
{
    // A clock far from the steady clock's reading, moved by the test alone.
    ssh::Millis now{0};
    TransportConfig config;
    config.monotonic = [&] { return now; };
    config.rekeyInterval = std::chrono::minutes(1);
    config.rekeyBytes = 0;
    TestClient c(server_->port(), config);
    ASSERT_TRUE(c.connectReady());
    ASSERT_TRUE(c.serviceRequest("ssh-userauth"));
    ASSERT_TRUE(c.authPublickey("root", server_->userKeyPath())) << c.logs();
    // The poll wait is what is left of the minute on that clock, so the loop neither spins nor
    // oversleeps the deadline.
    EXPECT_EQ(c.driver().timeoutMs(), 60000);
    now = std::chrono::seconds(59);
    EXPECT_EQ(c.driver().timeoutMs(), 1000);
    EXPECT_EQ(c.exec("echo before"), "before\n");
    EXPECT_TRUE(c.rekeys_started.empty());

    now = std::chrono::seconds(60);
    EXPECT_EQ(c.driver().timeoutMs(), 0);
    ASSERT_TRUE(c.runUntil([&] { return c.rekeys_done >= 1; }, 10000)) << c.logs();
    EXPECT_EQ(c.rekeys_started, std::vector<ssh::RekeyReason>{ssh::RekeyReason::timeout});
    EXPECT_TRUE(c.hasLog("Initiating key re-exchange (timeout)"));
    // The next minute counts from this exchange.
    EXPECT_EQ(c.driver().timeoutMs(), 60000);
    EXPECT_EQ(c.exec("echo after"), "after\n");
}

TEST_F(SshdTransport, RekeyOnRequestDuringTraffic)
{
    TestClient c(server_->port(), TransportConfig{});
    ASSERT_TRUE(c.connectReady());
    ASSERT_TRUE(c.serviceRequest("ssh-userauth"));
    ASSERT_TRUE(c.authPublickey("root", server_->userKeyPath()));
    bool asked = false;
    // The command holds its second half back until the exchange is done: the channel's window
    // would otherwise take the whole output before it ends.
    const std::string done = server_->dir().file("rekeyed");
    c.on_rekey_done = [&] { writeFile(done, ""); };
    auto out = c.exec("head -c 1000000 /dev/zero; while ! test -f '" + done +
                          "'; do sleep 0.05; done; head -c 1000000 /dev/zero",
                      [&](size_t n) {
                          if (!asked && n > 500000) {
                              c.transport().requestRekey();
                              asked = true;
                          }
                      });
    ASSERT_TRUE(out) << c.logs();
    EXPECT_EQ(out->size(), 2000000u);
    ASSERT_EQ(c.rekeys_started.size(), 1u);
    EXPECT_EQ(c.rekeys_started[0], ssh::RekeyReason::userRequest);
    EXPECT_EQ(c.rekeys_done, 1);
    EXPECT_TRUE(c.hasLog("at user request"));
}

TEST_F(SshdTransport, NegotiatedAlgorithmsAndWarnMarkerBeforeAuthentication)
{
    TransportConfig config;
    // The server offers no Blowfish, so the first usable cipher is 3DES below the marker.
    config.cipher = ssh::buildOrder(ssh::AlgorithmFamily::cipher, {"blowfish", "WARN", "3des", "aes"}).order;
    TestClient c(server_->port(), config, HostKeyPolicy::Hold);
    ASSERT_TRUE(c.runUntil([&] { return c.offer.has_value(); }));
    const auto &n = c.transport().negotiated();
    EXPECT_EQ(n.cipherOut.name, "3des-cbc");
    EXPECT_TRUE(n.cipherOut.belowWarn);
    EXPECT_TRUE(n.cipherIn.belowWarn);
    EXPECT_FALSE(n.kex.belowWarn);
    c.transport().disconnect("Cancelled by user");
    ASSERT_TRUE(c.runUntil([&] { return c.closed.has_value(); }));
    EXPECT_EQ(c.closed->error, ssh::Error::byApplication);
}

TEST_F(SshdTransport, NoCommonAlgorithmNamesBothLists)
{
    TransportConfig config;
    config.cipher = only("arcfour128");
    TestClient c(server_->port(), config);
    EXPECT_FALSE(c.connectReady(5000));
    ASSERT_TRUE(c.closed);
    EXPECT_EQ(c.closed->error, ssh::Error::noCommonAlgorithm);
    EXPECT_NE(c.closed->message.find("available: arcfour128"), std::string::npos) << c.closed->message;
    EXPECT_NE(c.closed->message.find("server offered: "), std::string::npos);
    EXPECT_NE(c.closed->message.find("aes128-ctr"), std::string::npos);
}

TEST_F(SshdTransport, RefusedHostKeyEndsBeforeNewKeys)
{
    TestClient c(server_->port(), TransportConfig{}, HostKeyPolicy::Refuse);
    EXPECT_FALSE(c.connectReady(5000));
    ASSERT_TRUE(c.closed);
    EXPECT_EQ(c.closed->error, ssh::Error::hostKeyRejected);
    EXPECT_FALSE(c.ready);
}

// Host certificates: Ed25519 valid for 127.0.0.1, ECDSA P-256 expired, ECDSA P-384 for another name.
class SshdCertificates : public SharedSshdTest {
protected:
    static void SetUpTestSuite()
    {
        server_ = new SshdServer({{"host_ed25519", "127.0.0.1,localhost", "-1d:+1d"},
                                  {"host_ecdsa256", "127.0.0.1", "20000101:20000102"},
                                  {"host_ecdsa384", "other.example", "-1d:+1d"}});
    }

    static ssh::Bytes caBlob()
    {
        std::string b64 = server_->caPublicBase64();
        ssh::Bytes out(b64.size());
        int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char *>(b64.data()),
                                static_cast<int>(b64.size()));
        out.resize(static_cast<size_t>(n) - (b64.size() - b64.find_last_not_of('=') - 1));
        return out;
    }

    static std::optional<ssh::HostKeyOffer> offerFor(const std::string &alg, bool trust,
                                                     std::string host = "127.0.0.1")
    {
        TransportConfig config;
        config.host = host;
        config.hostKey = only(alg);
        if (trust)
            config.authorities.push_back({caBlob(), [](std::string_view, uint16_t) { return true; }});
        TestClient c(server_->port(), config, HostKeyPolicy::Hold);
        c.runUntil([&] { return c.offer.has_value(); });
        return c.offer;
    }
};

TEST_F(SshdCertificates, TrustedAuthorityIsAccepted)
{
    ASSERT_TRUE(server_->running());
    auto offer = offerFor("ssh-ed25519-cert-v01@openssh.com", true);
    ASSERT_TRUE(offer);
    EXPECT_TRUE(offer->certificate);
    EXPECT_TRUE(offer->certificateTrusted) << offer->certificateProblem;
    EXPECT_EQ(offer->keyType, "ssh-ed25519");
}

TEST_F(SshdCertificates, RefusedWithoutAuthorityExpiredOrForAnotherName)
{
    ASSERT_TRUE(server_->running());
    struct {
        const char *alg;
        bool trust;
        const char *host;
        const char *problem;
    } cases[] = {
        {"ssh-ed25519-cert-v01@openssh.com", false, "127.0.0.1", "not signed by a trusted authority"},
        {"ssh-ed25519-cert-v01@openssh.com", true, "db.example", "not valid for host name db.example"},
        {"ecdsa-sha2-nistp256-cert-v01@openssh.com", true, "127.0.0.1", "expired"},
        {"ecdsa-sha2-nistp384-cert-v01@openssh.com", true, "127.0.0.1", "not valid for host name 127.0.0.1"},
    };
    for (const auto &k : cases) {
        auto offer = offerFor(k.alg, k.trust, k.host);
        ASSERT_TRUE(offer) << k.alg;
        EXPECT_TRUE(offer->certificate);
        EXPECT_FALSE(offer->certificateTrusted) << k.alg;
        EXPECT_NE(offer->certificateProblem.find(k.problem), std::string::npos) << offer->certificateProblem;
    }
}

TEST_F(SshdCertificates, AuthorityMatchExpressionIsConsulted)
{
    ASSERT_TRUE(server_->running());
    TransportConfig config;
    config.hostKey = only("ssh-ed25519-cert-v01@openssh.com");
    std::string seen_host;
    uint16_t seen_port = 0;
    config.authorities.push_back({caBlob(), [&](std::string_view h, uint16_t p) {
                                      seen_host = h;
                                      seen_port = p;
                                      return false;
                                  }});
    TestClient c(server_->port(), config, HostKeyPolicy::Hold);
    ASSERT_TRUE(c.runUntil([&] { return c.offer.has_value(); }));
    EXPECT_FALSE(c.offer->certificateTrusted);
    EXPECT_EQ(seen_host, "127.0.0.1");
    EXPECT_EQ(seen_port, server_->port());
}

} // namespace
