/*
 * SSHCertificatePair::validate with certificates that ssh-keygen -s signs for keys our quorlet
 * made: a fitting certificate, the exact validity bounds, a mismatch reported before an expiry,
 * host certificates and broken files refused before any generator runs, links and size limits,
 * and the profiles that need no check.
 */
#include "app/keys/ssh_certificate_pair.h"

#include "key_test_support.h"

#include "../../kit/kit_test_support.h"

#include <ctime>
#include <system_error>

namespace {

using app::KeyTool;
using app::SSHCertificatePair;
using key_test::quoted;
using kit_test::profileErrorOf;
using kit_test::TemporaryFolder;
namespace fs = std::filesystem;

using kit_test::noError;
constexpr char mismatchSentence[] =
    "The certificate does not match the selected private key. Choose the certificate issued for "
    "that key.";
constexpr char notValidSentence[] = "The user certificate is not currently valid on this computer. "
                                    "Check its validity dates and this computer's clock.";
constexpr char hostSentence[] = "Choose a user certificate. Host certificates cannot authenticate users.";
constexpr char malformedSentence[] =
    "Choose a valid OpenSSH user-certificate public file, at most 1 MiB. The certificate must "
    "match the selected QKF key.";
// A generator that is never there: a check that ran it would fail with ENOENT.
const fs::path absentGenerator = "/nonexistent-kestrune-folder/quorlet";

std::string hex(std::time_t seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(seconds));
    return text;
}

class CertificatePairTest : public testing::Test {
protected:
    CertificatePairTest()
    {
        KeyTool::generate(key_test::quorlet, kit::KeyAlgorithm::ed25519, "", key(), "mine",
                          kit::QKFVersion::current, 0);
        KeyTool::generate(key_test::quorlet, kit::KeyAlgorithm::ed25519, "", folder / "other", "other",
                          kit::QKFVersion::current, 0);
    }

    fs::path key() const { return folder / "mine"; }

    fs::path certificate(const fs::path &keyFile, const std::string &name, const std::string &validity,
                         const std::string &extra = "") const
    {
        return key_test::signedCertificate(authority, keyFile, name, validity, extra);
    }

    kit::ConnectionProfile profile(const fs::path &certificatePath,
                                   kit::ConnectionKind kind = kit::ConnectionKind::ssh) const
    {
        kit::ConnectionProfile profile("", kind, "host.example", std::nullopt, "me", key().string(), 9600);
        kit::ConnectionOptions options;
        options.userCertificatePath = certificatePath.string();
        profile.setConnectionOptions(options);
        return profile;
    }

    std::string sentenceFor(const kit::ConnectionProfile &profile,
                            const fs::path &generator = key_test::quorlet) const
    {
        return profileErrorOf([&] { SSHCertificatePair::validate(profile, generator); });
    }

    TemporaryFolder folder;
    fs::path authority = key_test::certificateAuthority(folder.path());
};

TEST_F(CertificatePairTest, TheCertifiedKeyAndItsValidityDecide)
{
    const std::time_t now = std::time(nullptr);
    struct Case {
        const char *name;
        fs::path keyFile;
        std::string validity;
        const char *sentence;
    };
    const Case cases[] = {
        {"fits", key(), "-1h:+1h", noError},
        {"starts-now", key(), hex(now) + ":" + hex(now + 3600), noError},
        {"ends-now", key(), hex(now - 3600) + ":" + hex(now), notValidSentence},
        {"future", key(), hex(now + 3600) + ":" + hex(now + 7200), notValidSentence},
        // The mismatch is reported even when the certificate has also expired.
        {"other-expired", folder / "other", hex(now - 7200) + ":" + hex(now - 3600), mismatchSentence},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sentenceFor(profile(certificate(c.keyFile, c.name, c.validity))), c.sentence) << c.name;
}

TEST_F(CertificatePairTest, TheCertificateIsJudgedBeforeTheKeyIsRead)
{
    const fs::path host = certificate(key(), "host", "-1h:+1h", "-h");
    const fs::path fits = certificate(key(), "fits", "-1h:+1h");
    const fs::path link = folder / "link-cert.pub";
    fs::create_symlink(fits, link);
    const fs::path broken = folder / "broken-cert.pub";
    kit_test::writeFile(broken, "ssh-ed25519-cert-v01@openssh.com not-base64\n");
    const fs::path empty = folder / "empty-cert.pub";
    kit_test::writeFile(empty, "");

    const std::pair<fs::path, const char *> cases[] = {
        {host, hostSentence},
        {link, KeyTool::sourceSentence},
        {folder.path(), KeyTool::sourceSentence},
        {broken, malformedSentence},
        {empty, malformedSentence},
    };
    for (const auto &[path, sentence] : cases)
        EXPECT_EQ(sentenceFor(profile(path), absentGenerator), sentence) << path;

    // A file of exactly 1 MiB passes the size check and goes to the parser (which trims the
    // padding); one byte more is refused by the size check.
    std::string line = kit_test::readFile(fits);
    line.resize(KeyTool::sourceFileLimit, ' ');
    const fs::path padded = folder / "padded-cert.pub";
    kit_test::writeFile(padded, line);
    EXPECT_EQ(sentenceFor(profile(padded)), noError);
    kit_test::writeFile(padded, line + " ");
    EXPECT_EQ(sentenceFor(profile(padded), absentGenerator), KeyTool::sourceSentence);

    // The platform's error for a certificate that is not there.
    try {
        SSHCertificatePair::validate(profile(folder / "missing-cert.pub"), absentGenerator);
        ADD_FAILURE() << "a missing certificate passed";
    } catch (const std::system_error &error) {
        EXPECT_EQ(error.code().value(), ENOENT);
    }
}

TEST_F(CertificatePairTest, ProfilesWithoutACertificateOrNotSshPass)
{
    for (kit::ConnectionKind kind : {kit::ConnectionKind::telnet, kit::ConnectionKind::rlogin,
                                     kit::ConnectionKind::raw, kit::ConnectionKind::serial})
        EXPECT_EQ(sentenceFor(profile(folder / "missing-cert.pub", kind), absentGenerator), noError);

    // No options at all, or an empty path: the key file is not even looked at.
    kit::ConnectionProfile bare = profile("");
    bare.privateKeyPath = (folder / "missing-key").string();
    EXPECT_EQ(sentenceFor(bare, absentGenerator), noError);
    bare.connection.reset();
    EXPECT_EQ(sentenceFor(bare, absentGenerator), noError);

    // With a certificate, the key is read through the generator and its failures pass on.
    const fs::path fits = certificate(key(), "fits", "-1h:+1h");
    kit::ConnectionProfile noKey = profile(fits);
    kit_test::writeFile(folder / "garbage", "not a key\n");
    noKey.privateKeyPath = (folder / "garbage").string();
    EXPECT_EQ(sentenceFor(noKey), KeyTool::generatorFailureSentence);
}

} // namespace
