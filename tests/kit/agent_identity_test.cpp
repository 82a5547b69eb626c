/*
 * AgentIdentity from keys and user certificates that ssh-keygen makes in a temporary folder: the
 * texts the agent window shows, the fingerprint checked against ssh-keygen's own and shared by a
 * key and its certificate, the authorized-keys line, and certificate-type blobs that do not parse
 * (rewritten by fixtures/mutate_certificate.py).
 */
#include "kit/agent/agent_identity.h"

#include "bytes/base64.h"
#include "kit_test_support.h"
#include "../shared/test_paths.h"

#include <gtest/gtest.h>

using kit::AgentIdentity;
using kit_test::readFile;
using kit_test::writeFile;

namespace {

// Runs a shell command and returns its standard output without the final line feed.
std::string output(const std::string &command)
{
    std::string text;
    FILE *pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr) << command;
    if (!pipe)
        return text;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << command;
    if (text.ends_with('\n'))
        text.pop_back();
    return text;
}

std::string quoted(const std::string &text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct PublicLine {
    std::string type;
    std::string base64;
    std::vector<std::uint8_t> blob;
};

PublicLine fields(const std::string &line)
{
    std::string type = line.substr(0, line.find(' '));
    std::string rest = line.substr(type.size() + 1);
    std::string base64 = rest.substr(0, rest.find_first_of(" \n"));
    return {type, base64, *common::base64Decode(base64)};
}

// Keys, an authority and certificates in one temporary folder.
class KeyFolder {
public:
    KeyFolder() { output("ssh-keygen -q -t ed25519 -N '' -C '' -f " + path("ca")); }

    std::string path(const std::string &name) const { return (folder_ / name).string(); }

    // A new key of `type` ("ed25519", "ecdsa", "rsa") with `comment`; its public line.
    std::string key(const std::string &name, const std::string &type, const std::string &comment) const
    {
        output("ssh-keygen -q -t " + type + " -N '' -C " + quoted(comment) + " -f " + path(name));
        return readFile(path(name + ".pub"));
    }
    std::string certificate(const std::string &name, const std::string &keyID, int serial) const
    {
        output("ssh-keygen -q -s " + path("ca") + " -I " + quoted(keyID) + " -n alice -z " +
               std::to_string(serial) + " " + path(name + ".pub"));
        return readFile(path(name + "-cert.pub"));
    }
    std::string fingerprintOf(const std::string &file) const
    {
        std::string line = output("ssh-keygen -l -E sha256 -f " + path(file));
        std::string rest = line.substr(line.find(' ') + 1);
        return rest.substr(0, rest.find(' '));
    }
    std::string mutated(const std::string &line, const std::string &changes) const
    {
        writeFile(path("in.pub"), line);
        output("/usr/bin/python3 " + test_support::testData() + "/mutate_certificate.py " + path("in.pub") +
               " " + path("out.pub") + " " + changes);
        return readFile(path("out.pub"));
    }

private:
    kit_test::TemporaryFolder folder_;
};

// The unpadded Base64 SHA-256 of the bytes that `base64` encodes, computed by python3.
std::string sha256Base64Of(const std::string &base64)
{
    return output("/usr/bin/python3 -c 'import base64, hashlib, sys; print(base64.b64encode(hashlib.sha256("
                  "base64.b64decode(sys.argv[1])).digest()).decode().rstrip(\"=\"))' " +
                  base64);
}

AgentIdentity identityOf(const std::string &line, const std::string &comment)
{
    PublicLine f = fields(line);
    return AgentIdentity(f.blob, f.type, comment);
}

} // namespace

TEST(AgentIdentity, PlainKeysWithAndWithoutComment)
{
    KeyFolder keys;
    std::string line = keys.key("alice", "ed25519", "alice@host");
    AgentIdentity alice = identityOf(line, "alice@host");
    EXPECT_FALSE(alice.isCertificate());
    EXPECT_FALSE(alice.certificate());
    EXPECT_EQ(alice.id(), fields(line).base64);
    EXPECT_EQ(alice.displayAlgorithm(), "ssh-ed25519");
    EXPECT_EQ(alice.displayName(), "ssh-ed25519 alice@host");
    EXPECT_EQ(alice.fingerprint(), keys.fingerprintOf("alice.pub"));
    EXPECT_EQ(alice.details(), "ssh-ed25519 alice@host\nKey fingerprint: " + alice.fingerprint());
    EXPECT_EQ(alice.authorizedKey() + "\n", line); // the line ssh-keygen wrote

    line = keys.key("bare", "ecdsa", "");
    AgentIdentity bare = identityOf(line, "");
    EXPECT_EQ(bare.displayName(), "ecdsa-sha2-nistp256 ");
    EXPECT_EQ(bare.authorizedKey(), "ecdsa-sha2-nistp256 " + fields(line).base64);
    EXPECT_EQ(bare.details(), "ecdsa-sha2-nistp256 \nKey fingerprint: " + keys.fingerprintOf("bare.pub"));
    EXPECT_NE(bare, alice);
    EXPECT_EQ(bare, identityOf(line, ""));
}

TEST(AgentIdentity, CertificateShowsItsKeyIDSerialAndTheCertifiedKeysFingerprint)
{
    KeyFolder keys;
    // 100 clusters of "e" and a combining acute accent, then 200 letters: 300 characters.
    std::string accented;
    for (int i = 0; i < 100; ++i)
        accented += "e\u0301";
    const std::string keyID = accented + std::string(200, 'x');
    for (const char *type : {"ed25519", "ecdsa", "rsa"}) {
        std::string keyLine = keys.key(type, type, "c");
        std::string line = keys.certificate(type, keyID, 4242);
        PublicLine f = fields(line);
        AgentIdentity identity(f.blob, f.type, "agent comment");
        ASSERT_TRUE(identity.certificate()) << type;
        EXPECT_TRUE(identity.isCertificate());
        const std::string plainType = fields(keyLine).type;
        EXPECT_EQ(identity.displayAlgorithm(), plainType + " certificate");
        EXPECT_EQ(identity.displayName(),
                  plainType + " certificate \u00B7 " + accented.substr(0, 80 * 3) + " \u00B7 serial 4242");
        EXPECT_EQ(identity.fingerprint(), keys.fingerprintOf(std::string(type) + ".pub")) << type;
        EXPECT_EQ(identity.fingerprint(), identityOf(keyLine, "c").fingerprint()) << type;
        EXPECT_EQ(identity.details(),
                  f.type + " agent comment\nKey fingerprint: " + identity.fingerprint() +
                      "\nCertificate ID: " + accented + std::string(156, 'x') +
                      "\nSerial: 4242\nCertificate blob hash: SHA256:" + sha256Base64Of(f.base64));
        EXPECT_EQ(identity.authorizedKey(), f.type + " " + f.base64 + " agent comment");
    }
}

TEST(AgentIdentity, CertificateTypeThatDoesNotParseStaysListedUnparsed)
{
    KeyFolder keys;
    keys.key("key", "ed25519", "c");
    const std::string good = keys.certificate("key", "id", 1);
    const PublicLine f = fields(good);
    struct Case {
        const char *name;
        std::vector<std::uint8_t> blob;
    } cases[] = {
        {"host certificate", fields(keys.mutated(good, "kind=2")).blob},
        {"trailing bytes", fields(keys.mutated(good, "trailing=00")).blob},
        {"cut short", std::vector<std::uint8_t>(f.blob.begin(), f.blob.end() - 1)},
        {"plain key blob", fields(readFile(keys.path("key.pub"))).blob},
    };
    for (const Case &c : cases) {
        AgentIdentity identity(c.blob, "ssh-ed25519-cert-v01@openssh.com", "bob");
        EXPECT_TRUE(identity.isCertificate()) << c.name;
        EXPECT_FALSE(identity.certificate()) << c.name;
        EXPECT_EQ(identity.displayName(), "ssh-ed25519 certificate bob") << c.name;
        std::string blobHash = "SHA256:" + sha256Base64Of(common::base64Encode(c.blob));
        EXPECT_EQ(identity.fingerprint(), blobHash) << c.name;
        EXPECT_EQ(identity.details(), "ssh-ed25519-cert-v01@openssh.com bob\nKey fingerprint: " + blobHash)
            << c.name;
    }
}
