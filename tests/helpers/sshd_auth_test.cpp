/*
 * The authentication layer against OpenSSH sshd started by the test: key files of every type
 * with their passphrase asked only once the server accepts the key, wrong and cancelled
 * passphrases, user certificates from a trusted authority (valid, expired), the agent (its keys,
 * a certificate only it holds, only the chosen keys), passwords, and the banner.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "../shared/ssh_agent_process.h"
#include "support/auth_run.h"
#include "support/shared_sshd_test.h"
#include "support/sshd_server.h"

namespace {

using namespace sshtest;
using ssh::AuthConfig;
using ssh::AuthMethod;
using ssh::AuthStatus;
using ssh::PromptKind;

class SshdAuth : public SharedSshdTest {
protected:
    static void SetUpTestSuite()
    {
        keys_ = new TempDir();
        run("ssh-keygen -q -t ed25519 -N '' -C user-ca -f " + keys_->file("user_ca"));
        writeFile(keys_->file("banner"), "Authorised use only.\nSecond line.\n");
        server_ = new SshdServer({}, "TrustedUserCAKeys " + keys_->file("user_ca.pub") + "\nBanner " +
                                         keys_->file("banner") + "\n");
    }
    static void TearDownTestSuite()
    {
        SharedSshdTest::TearDownTestSuite();
        delete keys_;
    }

    // A new key in the keys folder; authorised when asked.
    static std::string makeKey(const std::string &name, const std::string &type, const std::string &options,
                               const std::string &passphrase, bool authorise)
    {
        std::string path = keys_->file(name);
        EXPECT_EQ(run("ssh-keygen -q " + type + " " + options + " -N '" + passphrase + "' -C " + name +
                      " -f " + path),
                  0);
        if (authorise)
            server_->authorize(readFile(path + ".pub"));
        return path;
    }
    static std::string certify(const std::string &key, const std::string &validity)
    {
        EXPECT_EQ(run("ssh-keygen -q -s " + keys_->file("user_ca") + " -I test-user -n root -V " + validity +
                      " " + key + ".pub"),
                  0);
        return key + "-cert.pub";
    }
    static AuthConfig keysOnly(std::vector<ssh::KeyFileRef> files)
    {
        AuthConfig c;
        c.user = "root";
        c.methods = {AuthMethod::publicKey};
        c.keyFiles = std::move(files);
        return c;
    }

    static TempDir *keys_;
};

TempDir *SshdAuth::keys_ = nullptr;

TEST_F(SshdAuth, EveryKeyTypeFromAFileWithItsPassphraseAskedOnceAccepted)
{
    struct Case {
        const char *name, *type, *options, *announce;
        bool drop_pub; // an encrypted PEM file without its .pub must be decrypted before the query
    };
    const Case cases[] = {
        {"ed25519", "-t ed25519", "-a 4", "ssh-ed25519", false},
        {"p256", "-t ecdsa -b 256", "-a 4", "ecdsa-sha2-nistp256", false},
        {"p384", "-t ecdsa -b 384", "-Z aes256-cbc -a 4", "ecdsa-sha2-nistp384", false},
        {"p521", "-t ecdsa -b 521", "-a 4", "ecdsa-sha2-nistp521", false},
        {"rsa", "-t rsa -b 2048", "-a 4", "rsa-sha2-512", false},
        {"dsa", "-t dsa", "-a 4", "ssh-dss", false},
        {"rsa-pem", "-t rsa -b 2048", "-m PEM", "rsa-sha2-512", true},
        {"p256-pkcs8", "-t ecdsa -b 256", "-m PKCS8", "ecdsa-sha2-nistp256", true},
    };
    for (const auto &c : cases) {
        std::string key = makeKey(std::string("file-") + c.name, c.type, c.options, "pass phrase", true);
        if (c.drop_pub)
            unlink((key + ".pub").c_str());
        AuthRun r = runAuth(server_->port(), keysOnly({{key, ""}}), answerAll("pass phrase"));
        EXPECT_EQ(r.status, AuthStatus::succeeded) << c.name << "\n" << r.all();
        EXPECT_EQ(r.method, "publickey") << c.name;
        EXPECT_EQ(r.all().find("pass phrase"), std::string::npos) << "a passphrase reached the log";
        ASSERT_EQ(r.prompts.size(), 1u) << c.name;
        EXPECT_EQ(r.prompts[0].kind, PromptKind::passphrase);
        EXPECT_FALSE(r.prompts[0].toServer);
        EXPECT_FALSE(r.prompts[0].fromServer);
        ASSERT_EQ(r.prompts[0].prompts.size(), 1u);
        EXPECT_FALSE(r.prompts[0].prompts[0].echo);
        EXPECT_NE(r.prompts[0].prompts[0].text.find(key), std::string::npos);
        EXPECT_TRUE(r.logged(std::string("(") + c.announce + ")")) << c.name << "\n" << r.all();
        // Where the file shows its public key, the query comes before the passphrase.
        EXPECT_EQ(r.indexOf("Server accepts key file") < r.indexOf("prompt: SSH key passphrase"), !c.drop_pub)
            << r.all();
    }
}

TEST_F(SshdAuth, PassphraseIsNotAskedForAKeyTheServerRefuses)
{
    std::string stranger = makeKey("stranger", "-t ed25519", "-a 4", "pw", false);
    std::string known = makeKey("known", "-t ed25519", "", "", true);
    AuthRun r = runAuth(server_->port(), keysOnly({{stranger, ""}, {known, ""}}), answerAll("pw"));
    EXPECT_EQ(r.status, AuthStatus::succeeded) << r.all();
    EXPECT_TRUE(r.prompts.empty());
    EXPECT_TRUE(r.logged("Server refused key file " + stranger)) << r.all();
}

TEST_F(SshdAuth, WrongAndCancelledPassphrasesSkipTheKey)
{
    std::string key = makeKey("guarded", "-t ecdsa -b 256", "-a 4", "right", true);
    AuthRun wrong = runAuth(server_->port(), keysOnly({{key, ""}}), answerAll("wrong"));
    EXPECT_EQ(wrong.status, AuthStatus::failed) << wrong.all();
    ASSERT_EQ(wrong.prompts.size(), 3u);
    EXPECT_EQ(wrong.prompts[0].instruction, "");
    EXPECT_EQ(wrong.prompts[2].instruction, "Wrong passphrase.");
    EXPECT_TRUE(wrong.logged("Wrong passphrase for key file " + key)) << wrong.all();

    // Right on the second try.
    AuthRun second = runAuth(server_->port(), keysOnly({{key, ""}}), [](const ssh::PromptRequest &, int i) {
        std::vector<ssh::SecretBytes> v;
        v.emplace_back(ssh::asBytes(i == 0 ? "wrong" : "right"));
        return ssh::PromptAnswers(std::move(v));
    });
    EXPECT_EQ(second.status, AuthStatus::succeeded) << second.all();
    EXPECT_EQ(second.prompts.size(), 2u);

    AuthRun cancelled = runAuth(server_->port(), keysOnly({{key, ""}}));
    EXPECT_EQ(cancelled.status, AuthStatus::failed);
    EXPECT_EQ(cancelled.prompts.size(), 1u);
    EXPECT_TRUE(cancelled.logged("No passphrase given")) << cancelled.all();
}

TEST_F(SshdAuth, CertificateFromTrustedAuthorityAcceptedExpiredRefused)
{
    // Neither key is in the authorised keys: only the certificate can let it in.
    std::string ed = makeKey("cert-ed", "-t ed25519", "", "", false);
    std::string rsa = makeKey("cert-rsa", "-t rsa -b 2048", "", "", false);
    std::string expired = makeKey("cert-old", "-t ecdsa -b 384", "", "", false);
    std::string ed_cert = certify(ed, "-5m:+1h");
    std::string rsa_cert = certify(rsa, "-5m:+1h");
    std::string old_cert = certify(expired, "20200101:20200102");

    AuthRun good = runAuth(server_->port(), keysOnly({{ed, ed_cert}}));
    EXPECT_EQ(good.status, AuthStatus::succeeded) << good.all();
    EXPECT_TRUE(good.logged("(ssh-ed25519-cert-v01@openssh.com)")) << good.all();

    AuthRun rsa_run = runAuth(server_->port(), keysOnly({{rsa, rsa_cert}}));
    EXPECT_EQ(rsa_run.status, AuthStatus::succeeded) << rsa_run.all();
    EXPECT_TRUE(rsa_run.logged("(rsa-sha2-512-cert-v01@openssh.com)")) << rsa_run.all();

    AuthRun old = runAuth(server_->port(), keysOnly({{expired, old_cert}}));
    EXPECT_EQ(old.status, AuthStatus::failed);
    EXPECT_TRUE(old.logged("Server refused certificate " + old_cert)) << old.all();

    // A certificate for another key is not presented with this one.
    AuthRun mismatch = runAuth(server_->port(), keysOnly({{ed, rsa_cert}}));
    EXPECT_EQ(mismatch.status, AuthStatus::failed);
    EXPECT_TRUE(mismatch.logged("does not certify")) << mismatch.all();
}

// An agent holding only the keys a test adds.
class Agent : public test_support::AgentProcess {
public:
    Agent() { EXPECT_EQ(removeAllKeys(), 0); }
};

TEST_F(SshdAuth, AgentKeysSignIncludingACertificateOnlyTheAgentHolds)
{
    Agent agent;
    std::string rsa = makeKey("agent-rsa", "-t rsa -b 2048", "", "", true);
    std::string certified = makeKey("agent-cert", "-t ecdsa -b 521", "", "", false);
    certify(certified, "-5m:+1h");
    ASSERT_EQ(agent.add(rsa), 0);
    ASSERT_EQ(agent.add(certified), 0); // ssh-add loads the -cert.pub beside the key too
    // The files go: the certificate and its key now live only in the agent.
    for (const char *suffix : {"", ".pub", "-cert.pub"})
        unlink((certified + suffix).c_str());

    AuthConfig c = keysOnly({});
    c.agentSocket = agent.socket();
    AuthRun r = runAuth(server_->port(), c);
    EXPECT_EQ(r.status, AuthStatus::succeeded) << r.all();
    EXPECT_TRUE(r.prompts.empty());
    // The RSA key asked the agent for SHA-2 signatures.
    EXPECT_TRUE(r.logged("(rsa-sha2-512)")) << r.all();

    // With the RSA key gone, the certificate alone gets in.
    run("SSH_AUTH_SOCK=" + agent.socket() + " ssh-add -d " + rsa);
    AuthRun cert = runAuth(server_->port(), c);
    EXPECT_EQ(cert.status, AuthStatus::succeeded) << cert.all();
    EXPECT_TRUE(cert.logged("Offering agent certificate")) << cert.all();
    EXPECT_TRUE(cert.logged("(ecdsa-sha2-nistp521-cert-v01@openssh.com)")) << cert.all();
}

TEST_F(SshdAuth, OnlyChosenAgentKeysAreOfferedAndTheirFilesNeedNoPassphrase)
{
    Agent agent;
    for (int i = 0; i < 4; i++)
        ASSERT_EQ(agent.add(makeKey("noise" + std::to_string(i), "-t ed25519", "", "", false)), 0);
    std::string chosen = makeKey("chosen", "-t ed25519", "-a 4", "secret", true);
    // The agent gets a decrypted copy; the file itself stays protected.
    ASSERT_EQ(run("cp " + chosen + " " + chosen + "-plain && ssh-keygen -q -p -P secret -N '' -f " + chosen +
                  "-plain"),
              0);
    ASSERT_EQ(agent.add(chosen + "-plain"), 0);

    AuthConfig c = keysOnly({{chosen, ""}});
    c.agentSocket = agent.socket();
    c.agentOnlyChosen = true;
    AuthRun r = runAuth(server_->port(), c, answerAll("secret"));
    EXPECT_EQ(r.status, AuthStatus::succeeded) << r.all();
    EXPECT_EQ(r.count("Offering"), 1) << r.all();
    EXPECT_TRUE(r.logged("Offering agent key \"chosen\"")) << r.all();
    EXPECT_TRUE(r.prompts.empty());

    // Without the restriction every agent key is offered first.
    c.agentOnlyChosen = false;
    AuthRun all = runAuth(server_->port(), c);
    EXPECT_EQ(all.status, AuthStatus::succeeded);
    EXPECT_EQ(all.count("Offering"), 5) << all.all();
}

TEST_F(SshdAuth, BannerKeepsItsLinesAndNoneIsTriedFirst)
{
    AuthConfig c = keysOnly({{server_->userKeyPath(), ""}});
    AuthRun r = runAuth(server_->port(), c);
    EXPECT_EQ(r.status, AuthStatus::succeeded) << r.all();
    ASSERT_EQ(r.banners.size(), 1u);
    EXPECT_EQ(r.banners[0], "Authorised use only.\nSecond line.\n");
}

TEST(SshdPassword, RightWrongAndCancelled)
{
    SshdServer server({}, "", "kestrune-test-pw");
    ASSERT_TRUE(server.running());
    AuthConfig c;
    c.user = "root";
    c.methods = {AuthMethod::password};
    AuthRun right = runAuth(server.port(), c, answerAll("kestrune-test-pw"));
    EXPECT_EQ(right.status, AuthStatus::succeeded) << right.all();
    EXPECT_EQ(right.method, "password");
    ASSERT_EQ(right.prompts.size(), 1u);
    EXPECT_TRUE(right.prompts[0].toServer);
    EXPECT_FALSE(right.prompts[0].fromServer);
    EXPECT_EQ(right.prompts[0].prompts[0].text, "root@127.0.0.1's password: ");
    EXPECT_EQ(right.all().find("kestrune-test-pw"), std::string::npos) << "a password reached the log";

    AuthRun retry = runAuth(server.port(), c, [](const ssh::PromptRequest &, int i) {
        std::vector<ssh::SecretBytes> v;
        v.emplace_back(ssh::asBytes(i < 2 ? "nope" : "kestrune-test-pw"));
        return ssh::PromptAnswers(std::move(v));
    });
    EXPECT_EQ(retry.status, AuthStatus::succeeded) << retry.all();
    ASSERT_EQ(retry.prompts.size(), 3u);
    EXPECT_EQ(retry.prompts[1].instruction, "Permission denied, please try again.");

    AuthRun wrong = runAuth(server.port(), c, answerAll("nope"));
    EXPECT_EQ(wrong.status, AuthStatus::failed);
    EXPECT_EQ(wrong.prompts.size(), 3u);

    AuthRun cancelled = runAuth(server.port(), c);
    EXPECT_EQ(cancelled.status, AuthStatus::cancelled);
}

} // namespace
