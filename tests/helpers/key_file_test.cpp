/*
 * Private-key files made by ssh-keygen in a temporary folder, every key type in the OpenSSH
 * format (plain, and protected with bcrypt-pbkdf and AES-CTR or AES-CBC) and in PEM and PKCS#8:
 * each loads, shows the public key of its ".pub" file, and signs what that public key verifies;
 * a wrong or missing passphrase and damaged files are reported as such, and the comment comes
 * out where the format holds one. Also user certificates.
 */
#include <gtest/gtest.h>

#include "bytes/base64.h"
#include "ssh/crypto/openssl.h"
#include "ssh/hostkey/public_key.h"
#include "ssh/keys/bcrypt_pbkdf.h"
#include "ssh/keys/key_file.h"
#include "ssh/keys/user_certificate.h"
#include "support/sshd_server.h"

namespace {

using namespace ssh;
using sshtest::TempDir;

struct KeyKind {
    const char *name, *keygen, *sig;
};

constexpr KeyKind kKinds[] = {
    {"ed25519", "-t ed25519", "ssh-ed25519"},
    {"ecdsa256", "-t ecdsa -b 256", "ecdsa-sha2-nistp256"},
    {"ecdsa384", "-t ecdsa -b 384", "ecdsa-sha2-nistp384"},
    {"ecdsa521", "-t ecdsa -b 521", "ecdsa-sha2-nistp521"},
    {"rsa", "-t rsa -b 2048", "rsa-sha2-512"},
    {"dsa", "-t dsa", "ssh-dss"},
};

struct Format {
    const char *name, *options;
    bool encrypted;
};

constexpr Format kFormats[] = {
    {"openssh", "", false},
    {"openssh-ctr", "-Z aes256-ctr -a 4", true},
    {"openssh-cbc", "-Z aes256-cbc -a 4", true},
    {"pem", "-m PEM", false},
    {"pem-enc", "-m PEM", true},
    {"pkcs8-enc", "-m PKCS8", true},
};

SecretBytes secret(std::string_view s) { return SecretBytes(asBytes(s)); }

Bytes pubBlob(const std::string &path)
{
    std::string line = sshtest::readFile(path);
    size_t a = line.find(' '), b = line.find(' ', a + 1);
    auto blob = common::base64DecodeSecret(line.substr(a + 1, b - a - 1));
    return blob ? Bytes(blob->view().begin(), blob->view().end()) : Bytes{};
}

SecretBytes fileText(const std::string &path)
{
    SecretBytes text;
    EXPECT_EQ(readKeyFile(path, text), KeyFileStatus::ok) << path;
    return text;
}

TEST(KeyFile, EveryTypeAndFormatLoadsAndSigns)
{
    TempDir dir;
    for (const auto &kind : kKinds) {
        for (const auto &format : kFormats) {
            // ssh-keygen writes Ed25519 keys only in its own format.
            if (std::string(kind.name) == "ed25519" && std::string(format.name).rfind("openssh", 0) != 0)
                continue;
            std::string what = std::string(kind.name) + "/" + format.name;
            std::string path = dir.file(std::string(kind.name) + "_" + format.name);
            std::string pass = format.encrypted ? "correct horse" : "";
            ASSERT_EQ(sshtest::run("ssh-keygen -q " + std::string(kind.keygen) + " " + format.options +
                                   " -N '" + pass + "' -C ' a test key  ' -f " + path),
                      0)
                << what;
            SecretBytes text = fileText(path);
            Bytes expected = pubBlob(path + ".pub");

            KeyFileInfo info;
            ASSERT_EQ(inspectKeyFile(text.view(), info), KeyFileStatus::ok) << what;
            EXPECT_EQ(info.encrypted, format.encrypted) << what;
            // The OpenSSH format shows the public key in the clear; encrypted PEM does not.
            bool openssh = std::string(format.name).rfind("openssh", 0) == 0;
            bool shows_public = !format.encrypted || openssh;
            EXPECT_EQ(info.publicBlob, shows_public ? expected : Bytes{}) << what;
            // The OpenSSH format keeps the comment in the private section: readable only when that is
            // not encrypted. PEM and PKCS#8 hold none.
            EXPECT_EQ(info.comment, openssh && !format.encrypted ? std::optional<std::string>(" a test key  ")
                                                                 : std::nullopt)
                << what;

            std::optional<PrivateKey> key;
            if (format.encrypted) {
                EXPECT_EQ(loadKeyFile(text.view(), nullptr, key), KeyFileStatus::needPassphrase) << what;
                SecretBytes wrong = secret("wrong horse");
                EXPECT_EQ(loadKeyFile(text.view(), &wrong, key), KeyFileStatus::wrongPassphrase) << what;
            }
            SecretBytes right = secret(pass);
            std::string comment = "left over";
            ASSERT_EQ(loadKeyFile(text.view(), format.encrypted ? &right : nullptr, key, &comment),
                      KeyFileStatus::ok)
                << what;
            EXPECT_EQ(key->publicBlob(), expected) << what;
            EXPECT_EQ(comment, openssh ? " a test key  " : "") << what;

            auto signature = key->sign(kind.sig, asBytes("data to sign"));
            ASSERT_TRUE(signature) << what;
            auto pub = PublicKey::parse(expected);
            ASSERT_TRUE(pub) << what;
            EXPECT_TRUE(pub->verify(*findHostKeyAlg(kind.sig), *signature, asBytes("data to sign"))) << what;
            EXPECT_FALSE(pub->verify(*findHostKeyAlg(kind.sig), *signature, asBytes("other data"))) << what;
        }
    }
}

TEST(KeyFile, RsaSignsWithEachDigestAndRefusesOtherFamilies)
{
    TempDir dir;
    ASSERT_EQ(sshtest::run("ssh-keygen -q -t rsa -b 2048 -N '' -f " + dir.file("k")), 0);
    std::optional<PrivateKey> key;
    ASSERT_EQ(loadKeyFile(fileText(dir.file("k")).view(), nullptr, key), KeyFileStatus::ok);
    auto pub = PublicKey::parse(key->publicBlob());
    for (const char *alg : {"ssh-rsa", "rsa-sha2-256", "rsa-sha2-512"}) {
        auto sig = key->sign(alg, asBytes("x"));
        ASSERT_TRUE(sig) << alg;
        EXPECT_TRUE(pub->verify(*findHostKeyAlg(alg), *sig, asBytes("x"))) << alg;
    }
    EXPECT_FALSE(key->sign("ssh-ed25519", asBytes("x")));
    EXPECT_FALSE(key->sign("rsa-sha2-256-cert-v01@openssh.com", asBytes("x")));
}

TEST(KeyFile, DamagedFilesAreRefusedNotTrusted)
{
    TempDir dir;
    ASSERT_EQ(sshtest::run("ssh-keygen -q -t ed25519 -N '' -f " + dir.file("k")), 0);
    std::string text = sshtest::readFile(dir.file("k"));
    std::optional<PrivateKey> key;
    KeyFileInfo info;
    // Cut in the middle of the base64, and one character of the private section changed.
    std::string cut = text.substr(0, text.size() / 2) + "\n-----END OPENSSH PRIVATE KEY-----\n";
    EXPECT_EQ(loadKeyFile(asBytes(cut), nullptr, key), KeyFileStatus::malformed);
    std::string flipped = text;
    size_t pos = flipped.find('\n', flipped.size() / 2) - 3;
    flipped[pos] = flipped[pos] == 'A' ? 'B' : 'A';
    EXPECT_NE(loadKeyFile(asBytes(flipped), nullptr, key), KeyFileStatus::ok);
    EXPECT_EQ(inspectKeyFile(asBytes("not a key\n"), info), KeyFileStatus::malformed);
    EXPECT_EQ(loadKeyFile(asBytes(""), nullptr, key), KeyFileStatus::malformed);
    SecretBytes none;
    EXPECT_EQ(readKeyFile(dir.file("missing"), none), KeyFileStatus::unreadable);
    EXPECT_EQ(readKeyFile(dir.path(), none), KeyFileStatus::unreadable);
}

TEST(KeyFile, UnsupportedCipherIsNamedAsSuch)
{
    TempDir dir;
    ASSERT_EQ(
        sshtest::run("ssh-keygen -q -t ed25519 -Z aes256-gcm@openssh.com -a 2 -N pw -f " + dir.file("k")), 0);
    KeyFileInfo info;
    EXPECT_EQ(inspectKeyFile(fileText(dir.file("k")).view(), info), KeyFileStatus::unsupported);
}

// The openssh-key-v1 file with its bcrypt round count replaced.
std::string withRounds(const std::string &text, uint32_t rounds)
{
    const std::string begin = "-----BEGIN OPENSSH PRIVATE KEY-----\n",
                      end = "-----END OPENSSH PRIVATE KEY-----";
    std::string body = text.substr(begin.size(), text.find(end) - begin.size());
    std::erase(body, '\n');
    auto binary = common::base64DecodeSecret(body);
    Bytes bytes(binary->data(), binary->data() + binary->size());
    // magic, cipher name, "bcrypt", then the options: the salt and the rounds at their end.
    std::string_view view(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    size_t options = view.find("bcrypt") + 6;
    size_t salt_len = size_t{bytes[options + 4]} << 24 | size_t{bytes[options + 5]} << 16 |
                      size_t{bytes[options + 6]} << 8 | bytes[options + 7];
    size_t at = options + 8 + salt_len;
    for (int i = 0; i < 4; i++)
        bytes[at + i] = static_cast<uint8_t>(rounds >> (24 - 8 * i));
    std::string out = common::base64Encode(bytes), wrapped;
    for (size_t i = 0; i < out.size(); i += 70)
        wrapped += out.substr(i, 70) + "\n";
    return begin + wrapped + end + "\n";
}

TEST(KeyFile, BcryptRoundsFarBeyondUseAreRefusedBeforeAnyPassphrase)
{
    TempDir dir;
    // A few hundred rounds, as careful users ask of the key generator, still open.
    ASSERT_EQ(sshtest::run("ssh-keygen -q -t ed25519 -a 300 -N pw -f " + dir.file("k")), 0);
    std::string text = sshtest::readFile(dir.file("k"));
    SecretBytes pass(asBytes("pw"));
    std::optional<PrivateKey> key;
    EXPECT_EQ(loadKeyFile(asBytes(text), &pass, key), KeyFileStatus::ok);
    KeyFileInfo info;
    EXPECT_EQ(inspectKeyFile(asBytes(withRounds(text, 8192)), info), KeyFileStatus::ok);
    for (uint32_t rounds : {8193u, 1u << 20, 0xFFFFFFFFu}) {
        std::string hostile = withRounds(text, rounds);
        EXPECT_EQ(inspectKeyFile(asBytes(hostile), info), KeyFileStatus::overLimits) << rounds;
        EXPECT_EQ(loadKeyFile(asBytes(hostile), &pass, key), KeyFileStatus::overLimits) << rounds;
    }
}

TEST(BcryptPbkdf, OutputsDependOnEveryInputAndSpreadAcrossTheKey)
{
    std::array<uint8_t, 48> a{}, b{}, c{}, d{};
    ASSERT_TRUE(bcryptPbkdf(asBytes("pw"), asBytes("salt"), 2, a));
    ASSERT_TRUE(bcryptPbkdf(asBytes("pw"), asBytes("salt"), 3, b));
    ASSERT_TRUE(bcryptPbkdf(asBytes("pW"), asBytes("salt"), 2, c));
    ASSERT_TRUE(bcryptPbkdf(asBytes("pw"), asBytes("salT"), 2, d));
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(a, d);
    // A shorter output is the longer one's bytes taken with its own stride: 32 bytes use one block.
    std::array<uint8_t, 32> e{};
    ASSERT_TRUE(bcryptPbkdf(asBytes("pw"), asBytes("salt"), 2, e));
    EXPECT_NE(std::vector<uint8_t>(e.begin(), e.end()), std::vector<uint8_t>(a.begin(), a.begin() + 32));
    EXPECT_FALSE(bcryptPbkdf(asBytes("pw"), asBytes("salt"), 0, a));
    EXPECT_FALSE(bcryptPbkdf(asBytes("pw"), {}, 2, a));
}

TEST(UserCertificate, ReadsUserCertificatesAndRefusesHostOnes)
{
    TempDir dir;
    ASSERT_EQ(sshtest::run("ssh-keygen -q -t ed25519 -N '' -f " + dir.file("ca")), 0);
    ASSERT_EQ(sshtest::run("ssh-keygen -q -t ecdsa -N '' -f " + dir.file("user")), 0);
    ASSERT_EQ(
        sshtest::run("ssh-keygen -q -s " + dir.file("ca") + " -I id -n root -V +1h " + dir.file("user.pub")),
        0);
    std::string line = sshtest::readFile(dir.file("user-cert.pub"));
    auto cert = UserCertificate::fromLine(line);
    ASSERT_TRUE(cert);
    EXPECT_EQ(cert->type, "ecdsa-sha2-nistp256-cert-v01@openssh.com");
    EXPECT_EQ(cert->keyBlob, pubBlob(dir.file("user.pub")));
    EXPECT_LT(cert->validAfter, cert->validBefore);
    EXPECT_FALSE(UserCertificate::fromLine(line + "second line\n"));
    EXPECT_FALSE(UserCertificate::fromLine("ssh-ed25519-cert-v01@openssh.com" + line.substr(line.find(' '))));
    EXPECT_FALSE(UserCertificate::fromLine(sshtest::readFile(dir.file("user.pub"))));

    ASSERT_EQ(sshtest::run("ssh-keygen -q -s " + dir.file("ca") + " -h -I host -n h " + dir.file("ca.pub")),
              0);
    EXPECT_FALSE(UserCertificate::fromLine(sshtest::readFile(dir.file("ca-cert.pub"))));
}

} // namespace
