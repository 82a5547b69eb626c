/*
 * SSHUserCertificate on certificates that ssh-keygen signs in a temporary folder (Ed25519, RSA,
 * NIST P-256/384/521; a host certificate and a DSA one for the refusals), with single fields
 * rewritten by fixtures/mutate_certificate.py for the limits; the public line's size and shape;
 * the pair check against the certified key and the exact validity bounds.
 */
#include "kit/records/ssh_user_certificate.h"

#include "bytes/base64.h"
#include "kit_test_support.h"
#include "../shared/test_paths.h"

#include <ctime>
#include <gtest/gtest.h>

using kit::SSHUserCertificate;
using kit_test::profileErrorOf;
using kit_test::readFile;
using kit_test::writeFile;
namespace fs = std::filesystem;

namespace {

const std::string general = "Choose a valid OpenSSH user-certificate public file, at most 1 MiB. "
                            "The certificate must match the selected QKF key.";
const std::string unsupported = "Choose an Ed25519, RSA or NIST P-256/P-384/P-521 OpenSSH user certificate.";
const std::string hostCertificate = "Choose a user certificate. Host certificates cannot authenticate users.";
const std::string mismatch = "The certificate does not match the selected private key. Choose the "
                             "certificate issued for that key.";
const std::string notValid = "The user certificate is not currently valid on this computer. Check its "
                             "validity dates and this computer's clock.";
const std::string ok = "(no error)";

void run(const std::string &command)
{
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

// One authority and user keys of every kind, made once for the whole suite (RSA keys are slow).
class Keys {
public:
    Keys()
    {
        run("ssh-keygen -q -t ed25519 -N '' -C '' -f '" + path("ca").string() + "'");
        for (const char *kind : {"ed25519", "rsa", "ecdsa256", "ecdsa384", "ecdsa521", "dsa"})
            run("ssh-keygen -q " + keygenArguments(kind) + " -N '' -C '' -f '" + path(kind).string() + "'");
    }

    fs::path path(const std::string &name) const { return folder_ / name; }
    std::string publicLine(const std::string &kind) const { return readFile(path(kind + ".pub")); }

    // The certificate line for `kind`, valid from 1000 to 2000 unless told otherwise.
    std::string certificate(const std::string &kind, const std::string &extra = "-V 0x3e8:0x7d0") const
    {
        run("ssh-keygen -q -s '" + path("ca").string() + "' -I 'test id' -n alice " + extra + " '" +
            path(kind + ".pub").string() + "'");
        return readFile(path(kind + "-cert.pub"));
    }

    // `line` with fields rewritten by the mutation fixture.
    std::string mutated(const std::string &line, const std::string &changes) const
    {
        writeFile(path("in.pub"), line);
        run("/usr/bin/python3 '" + test_support::testData() + "/mutate_certificate.py' '" +
            path("in.pub").string() + "' '" + path("out.pub").string() + "' " + changes);
        return readFile(path("out.pub"));
    }

private:
    static std::string keygenArguments(const std::string &kind)
    {
        if (kind.starts_with("ecdsa"))
            return "-t ecdsa -b " + kind.substr(5);
        return kind == "rsa" ? "-t rsa -b 2048" : "-t " + kind;
    }

    kit_test::TemporaryFolder folder_;
};

class SSHUserCertificateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { keys_ = new Keys; }
    static void TearDownTestSuite()
    {
        delete keys_;
        keys_ = nullptr;
    }
    static Keys *keys_;
};

Keys *SSHUserCertificateTest::keys_ = nullptr;

std::string parseError(const std::string &data)
{
    return profileErrorOf([&] { SSHUserCertificate{data}; });
}

} // namespace

TEST_F(SSHUserCertificateTest, EveryKeyKindParsesAndMatchesItsKey)
{
    for (const char *kind : {"ed25519", "rsa", "ecdsa256", "ecdsa384", "ecdsa521"}) {
        const std::string line = keys_->certificate(kind, "-V 0x3e8:0x7d0 -z 77");
        SSHUserCertificate certificate(line);
        std::string keyLine = keys_->publicLine(kind);
        std::string keyBase64 = keyLine.substr(keyLine.find(' ') + 1);
        keyBase64 = keyBase64.substr(0, keyBase64.find_first_of(" \n"));
        EXPECT_EQ(certificate.publicKeyBlob(), *common::base64Decode(keyBase64)) << kind;
        EXPECT_EQ(certificate.algorithm(), line.substr(0, line.find(' '))) << kind;
        EXPECT_EQ(certificate.serial(), 77u) << kind;
        EXPECT_EQ(certificate.keyID(), "test id") << kind;
        EXPECT_EQ(certificate.validAfter(), 1000u) << kind;
        EXPECT_EQ(certificate.validBefore(), 2000u) << kind;
        EXPECT_EQ(profileErrorOf([&] { certificate.validatePair(keyLine, 1500); }), ok) << kind;
        EXPECT_EQ(SSHUserCertificate(certificate.authorizedKey()), certificate) << kind;
        const char *other = std::string(kind) == "rsa" ? "ed25519" : "rsa";
        EXPECT_EQ(profileErrorOf([&] { certificate.validatePair(keys_->publicLine(other), 1500); }), mismatch)
            << kind;
    }
}

TEST_F(SSHUserCertificateTest, ValidityAtItsExactBounds)
{
    SSHUserCertificate certificate(keys_->certificate("ed25519"));
    const std::string key = keys_->publicLine("ed25519");
    for (auto [now, expected] : {std::pair<std::uint64_t, std::string>{999, notValid},
                                 {1000, ok},
                                 {1999, ok},
                                 {2000, notValid},
                                 {0, notValid},
                                 {UINT64_MAX, notValid}})
        EXPECT_EQ(profileErrorOf([&] { certificate.validatePair(key, now); }), expected) << now;
    // A certificate without bounds is valid now, as the caller's clock gives it.
    SSHUserCertificate always(keys_->certificate("ed25519", "-V always:forever"));
    auto now = static_cast<std::uint64_t>(std::time(nullptr));
    EXPECT_EQ(profileErrorOf([&] { always.validatePair(key, now); }), ok);
    // The key's own public line is read by the same rules: one line, Base64.
    EXPECT_EQ(profileErrorOf([&] { certificate.validatePair("ssh-ed25519", 1500); }), general);
}

TEST_F(SSHUserCertificateTest, RefusedKindsOfCertificate)
{
    EXPECT_EQ(parseError(keys_->certificate("ed25519", "-V 0x3e8:0x7d0 -h")), hostCertificate);
    EXPECT_EQ(parseError(keys_->certificate("dsa")), unsupported);
    // The line says Ed25519 while the blob's own type string says RSA.
    const std::string ed = keys_->certificate("ed25519");
    EXPECT_EQ(parseError(keys_->mutated(ed, "type=ssh-rsa-cert-v01@openssh.com")), general);
    // A type text that is not a certificate type at all.
    const std::string blob = ed.substr(ed.find(' '));
    EXPECT_EQ(parseError("ssh-ed25519" + blob), general);
}

TEST_F(SSHUserCertificateTest, FieldLimits)
{
    const std::string ed = keys_->certificate("ed25519");
    const std::string p384 = keys_->certificate("ecdsa384");
    const std::string rsa = keys_->certificate("rsa");
    const std::string point65 = "04" + std::string(128, 'a');
    const std::string compressed = "02" + std::string(192, 'b');
    struct Case {
        const std::string *line;
        std::string changes;
        std::string expected;
    };
    const Case cases[] = {
        {&ed, "principals=0", ok},
        {&ed, "principals=256", ok},
        {&ed, "principals=257", general},
        {&ed, "validity=1000:1000", general},
        {&ed, "validity=1000:1001", ok},
        {&ed, "validity=2000:1000", general},
        {&ed, "kind=2", hostCertificate},
        {&ed, "kind=0", hostCertificate},
        {&ed, "key.0=" + std::string(62, '1'), general}, // 31 bytes
        {&ed, "trailing=00", general},
        {&p384, "key.1=" + point65, general},
        {&p384, "key.1=" + compressed, general},
        {&p384, "key.0=" + std::string("6e69737470323536"), general}, // "nistp256"
        {&rsa, "key.1=80" + std::string(510, '1'), general}, // modulus read as negative
        {&rsa, "key.1=0080" + std::string(510, '1'), ok},
        {&rsa, "key.0=", general}, // an empty exponent
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseError(keys_->mutated(*c.line, c.changes)), c.expected) << c.changes;
}

TEST_F(SSHUserCertificateTest, KeyIdentifierIsCleanedForDisplay)
{
    // "a", RIGHT-TO-LEFT OVERRIDE, "b", BEL, "c", LF, "d", TAB, "e", an invalid byte, ZWJ.
    const std::string line =
        keys_->mutated(keys_->certificate("ed25519"), "keyid=61e280ae6207630a640965ffe2808d");
    EXPECT_EQ(SSHUserCertificate(line).keyID(), "abc d e\uFFFD");
}

TEST_F(SSHUserCertificateTest, PublicLineShapeAndSize)
{
    const std::string line = keys_->certificate("ed25519");
    // Type and Base64 alone (ssh-keygen may leave an empty comment after a space).
    const std::string trimmed = line.substr(0, line.find_first_of(" \n", line.find(' ') + 1));
    EXPECT_EQ(parseError(""), general);
    EXPECT_EQ(parseError(trimmed + " a comment with spaces\n"), ok);
    EXPECT_EQ(parseError("\t " + trimmed + "\t\r\n\n"), ok);
    EXPECT_EQ(parseError(trimmed + "\n" + trimmed + "\n"), general);
    EXPECT_EQ(parseError(trimmed + " comment\rmore"), general);
    EXPECT_EQ(parseError(trimmed + std::string(" \0x", 3)), general);
    EXPECT_EQ(parseError(trimmed.substr(0, trimmed.size() - 2)), general); // Base64 cut short
    EXPECT_EQ(parseError(trimmed + " \xFF"), general); // not UTF-8
    // Exactly 1 MiB with the trailing blanks that trimming removes; one byte more is refused.
    std::string padded = trimmed + std::string(SSHUserCertificate::maximumBytes - trimmed.size(), ' ');
    EXPECT_EQ(parseError(padded), ok);
    EXPECT_EQ(parseError(padded + " "), general);
}
