/*
 * Keys we generate and the files we write for them, with ssh-keygen and ssh-add as the
 * independent readers: openssh-key-v1 output gives our public line under ssh-keygen -y and our
 * digest under -l, opens under -P when protected, and loads into a real ssh-agent with its
 * comment; one table of awkward comments goes through every writer and back; the sizes the
 * generator takes; every writer refuses a comment that is not one line.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ssh/crypto/openssl.h"
#include "ssh/keys/key_file.h"
#include "ssh/keys/key_generation.h"
#include "ssh/keys/openssh_key_file.h"
#include "ssh/keys/public_key_line.h"
#include "ssh/keys/qkf_key_file.h"
#include "ssh/keys/rfc4716_file.h"
#include "../shared/ssh_agent_process.h"
#include "support/sshd_server.h"

namespace {

using namespace ssh;
using sshtest::TempDir;

struct Kind {
    const char *name;
    KeyKind kind;
    int bits;
    const char *type;
};

constexpr Kind kKinds[] = {
    {"ed25519", KeyKind::ed25519, 0, "ssh-ed25519"},
    {"rsa2048", KeyKind::rsa, 2048, "ssh-rsa"},
    {"p256", KeyKind::ecdsa, 256, "ecdsa-sha2-nistp256"},
    {"p384", KeyKind::ecdsa, 384, "ecdsa-sha2-nistp384"},
    {"p521", KeyKind::ecdsa, 521, "ecdsa-sha2-nistp521"},
};

constexpr const char *kPassphrase = "throwaway test passphrase";

SecretBytes secret(std::string_view s) { return SecretBytes(asBytes(s)); }

std::string shellQuoted(const std::string &s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The command's status, with its standard output in out.
int run(const std::string &command, std::string &out)
{
    out.clear();
    return sshtest::run(command, &out);
}

std::string trimmedLine(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

void writePrivate(const std::string &path, const SecretBytes &text)
{
    sshtest::writeFile(path, std::string(asText(text.view())));
    chmod(path.c_str(), 0600);
}

std::string ourLine(const PrivateKey &key, const std::string &comment)
{
    return *publicLine({key.type(), key.publicBlob(), comment});
}

TEST(KeyWriters, GeneratedKeysInOpenSshFormAgreeWithSshKeygen)
{
    TempDir dir;
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(k.name);
        auto key = generateKey(k.kind, k.bits);
        ASSERT_TRUE(key);
        EXPECT_EQ(key->type(), k.type);
        const std::string comment = std::string("made here ") + k.name;
        std::string plain = dir.file(std::string(k.name) + ".plain"),
                    locked = dir.file(std::string(k.name) + ".locked");
        SecretBytes pass = secret(kPassphrase);
        auto plain_text = writeOpensshKeyFile(*key, nullptr, comment);
        auto locked_text = writeOpensshKeyFile(*key, &pass, comment);
        ASSERT_TRUE(plain_text && locked_text);
        writePrivate(plain, *plain_text);
        writePrivate(locked, *locked_text);

        std::string out;
        ASSERT_EQ(run("ssh-keygen -y -f " + plain, out), 0);
        EXPECT_EQ(trimmedLine(out), ourLine(*key, comment));
        ASSERT_EQ(run("ssh-keygen -y -P " + shellQuoted(kPassphrase) + " -f " + locked, out), 0);
        EXPECT_EQ(trimmedLine(out), ourLine(*key, comment));
        EXPECT_NE(run("ssh-keygen -y -P 'not it' -f " + locked + " 2>/dev/null", out), 0);

        // ssh-keygen -l: "<bits> SHA256:<digest> <comment> (<TYPE>)"; ours: "<type> <bits> SHA256:<digest> <comment>".
        ASSERT_EQ(run("ssh-keygen -l -E sha256 -f " + plain, out), 0);
        // Ed25519 shows the curve's 255 bits where ssh-keygen rounds to 256.
        std::string bits = out.substr(0, out.find(' '));
        std::string digest = out.substr(bits.size() + 1, out.find(' ', bits.size() + 1) - bits.size() - 1);
        if (k.kind == KeyKind::ed25519)
            bits = "255";
        auto fingerprint = fingerprintLine({key->type(), key->publicBlob(), comment});
        ASSERT_TRUE(fingerprint);
        EXPECT_EQ(*fingerprint, key->type() + " " + bits + " " + digest + " " + comment);

        // Our own reader opens both, with the comment, and tells a wrong passphrase.
        for (const auto *text : {&*plain_text, &*locked_text}) {
            std::optional<PrivateKey> loaded;
            std::string read_comment;
            SecretBytes wrong = secret("not it");
            bool protect = text == &*locked_text;
            if (protect) {
                EXPECT_EQ(loadKeyFile(text->view(), &wrong, loaded), KeyFileStatus::wrongPassphrase);
            }
            ASSERT_EQ(loadKeyFile(text->view(), protect ? &pass : nullptr, loaded, &read_comment),
                      KeyFileStatus::ok);
            EXPECT_EQ(loaded->publicBlob(), key->publicBlob());
            EXPECT_EQ(read_comment, comment);
        }
    }
    // Each protected file has a fresh salt and fresh check integers.
    auto key = generateKey(KeyKind::ed25519, 0);
    SecretBytes pass = secret(kPassphrase);
    EXPECT_FALSE(std::ranges::equal(writeOpensshKeyFile(*key, &pass, "c")->view(),
                                    writeOpensshKeyFile(*key, &pass, "c")->view()));
}

TEST(KeyWriters, TheGeneratorTakesTheSizesEachKindHas)
{
    struct Case {
        KeyKind kind;
        int bits;
        bool allowed;
    } cases[] = {
        {KeyKind::rsa, 2048, true},  {KeyKind::rsa, 2304, true},   {KeyKind::rsa, 4096, true},
        {KeyKind::rsa, 8192, true},  {KeyKind::rsa, 1024, false},  {KeyKind::rsa, 2047, false},
        {KeyKind::rsa, 2049, false}, {KeyKind::rsa, 3000, false},  {KeyKind::rsa, 8448, false},
        {KeyKind::rsa, 0, false},    {KeyKind::ecdsa, 256, true},  {KeyKind::ecdsa, 384, true},
        {KeyKind::ecdsa, 521, true}, {KeyKind::ecdsa, 512, false}, {KeyKind::ecdsa, 0, false},
        {KeyKind::ed25519, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(keyBitsAllowed(c.kind, c.bits), c.allowed);
    }
    EXPECT_FALSE(generateKey(KeyKind::rsa, 2049));
    auto rsa = generateKey(KeyKind::rsa, 2304);
    ASSERT_TRUE(rsa);
    EXPECT_EQ(PublicKey::parse(rsa->publicBlob())->bits(), 2304);
    // e = 65537: the blob's first mpint after the type.
    const Bytes &blob = rsa->publicBlob();
    ASSERT_GT(blob.size(), 18u);
    EXPECT_EQ(Bytes(blob.begin() + 11, blob.begin() + 18), (Bytes{0, 0, 0, 3, 1, 0, 1}));
    auto p521 = generateKey(KeyKind::ecdsa, 521);
    ASSERT_TRUE(p521);
    EXPECT_EQ(PublicKey::parse(p521->publicBlob())->bits(), 521);
}

// Comments every format must carry byte for byte.
const std::vector<std::string> &commentTable()
{
    static const std::vector<std::string> table = {
        "",
        std::string(1024, 'c'),
        "  leading and trailing  ",
        "a \"quoted\" word",
        "back\\slash\\",
        "it's",
        "$HOME ; $(printf unused) `x`",
        "κλειδί Ελληνικά",
        "-literal ;$(printf unused) κλειδί \\\"quoted  ",
        "key: value: more:  spaced",
        "the END of it",
        "----- END SSH2 PUBLIC KEY -----",
        std::string(200, '-') + "\\" + std::string(100, '"'),
        std::string(341, '\\') + "κ",
    };
    return table;
}

TEST(KeyWriters, EveryCommentOfTheTableComesBackFromEveryFormat)
{
    TempDir dir;
    auto key = generateKey(KeyKind::ed25519, 0);
    ASSERT_TRUE(key);
    SecretBytes pass = secret(kPassphrase);
    std::string file = dir.file("k"), rfc = dir.file("k.rfc");
    for (const std::string &comment : commentTable()) {
        SCOPED_TRACE(comment);
        PublicKeyText pub{key->type(), key->publicBlob(), comment};

        auto line = publicLine(pub);
        ASSERT_TRUE(line);
        auto parsed = parsePublicLine(*line + "\n");
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->comment, comment);
        EXPECT_EQ(parsed->blob, key->publicBlob());

        auto block = rfc4716File(pub);
        ASSERT_TRUE(block);
        std::string_view rest = *block;
        while (!rest.empty()) {
            size_t end = rest.find('\n');
            EXPECT_LE(end, 72u) << rest.substr(0, end);
            rest.remove_prefix(end + 1);
        }
        auto read_back = parseRfc4716File(*block);
        ASSERT_TRUE(read_back);
        EXPECT_EQ(read_back->comment, comment);
        EXPECT_EQ(read_back->blob, key->publicBlob());
        // ssh-keygen reads our file, whatever the comment holds.
        sshtest::writeFile(rfc, *block);
        std::string out;
        ASSERT_EQ(run("ssh-keygen -i -m RFC4716 -f " + rfc, out), 0);
        EXPECT_EQ(trimmedLine(out), ourLine(*key, ""));

        const SecretBytes *none = nullptr;
        for (const SecretBytes *p : {none, static_cast<const SecretBytes *>(&pass)}) {
            auto openssh = writeOpensshKeyFile(*key, p, comment);
            ASSERT_TRUE(openssh);
            std::string c;
            std::optional<PrivateKey> loaded;
            ASSERT_EQ(loadKeyFile(openssh->view(), p, loaded, &c), KeyFileStatus::ok);
            EXPECT_EQ(c, comment);
            if (!p) {
                writePrivate(file, *openssh);
                ASSERT_EQ(run("ssh-keygen -y -f " + file, out), 0);
                EXPECT_EQ(trimmedLine(out), *line);
            }
            auto qkf = writeQkfKeyFile(*key, p, QkfVersion::current, comment, {256, 1, 1});
            ASSERT_TRUE(qkf);
            KeyFileInfo info;
            ASSERT_EQ(inspectKeyFile(qkf->view(), info), KeyFileStatus::ok);
            EXPECT_EQ(info.comment, comment);
            ASSERT_EQ(loadKeyFile(qkf->view(), p, loaded, &c), KeyFileStatus::ok);
            EXPECT_EQ(c, comment);
        }
    }
}

TEST(KeyWriters, EveryWriterRefusesACommentThatIsNotOneLine)
{
    auto key = generateKey(KeyKind::ed25519, 0);
    ASSERT_TRUE(key);
    SecretBytes pass = secret(kPassphrase);
    for (std::string comment : {std::string("a\nPRIVATE"), std::string("a\r"), std::string("a\0b", 3),
                                std::string("a\tb"), std::string("a\x7f")}) {
        SCOPED_TRACE(comment);
        PublicKeyText pub{key->type(), key->publicBlob(), comment};
        EXPECT_FALSE(publicLine(pub));
        EXPECT_FALSE(rfc4716File(pub));
        EXPECT_FALSE(fingerprintLine(pub));
        EXPECT_FALSE(writeOpensshKeyFile(*key, nullptr, comment));
        EXPECT_FALSE(writeOpensshKeyFile(*key, &pass, comment));
        EXPECT_FALSE(writeQkfKeyFile(*key, nullptr, QkfVersion::current, comment));
        EXPECT_FALSE(writeQkfKeyFile(*key, nullptr, QkfVersion::legacy, comment));
    }
}

TEST(KeyWriters, SshAddLoadsOurOpenSshOutputWithItsComment)
{
    test_support::AgentProcess agent;
    TempDir dir;
    for (const Kind &k : {kKinds[0], kKinds[2]}) {
        SCOPED_TRACE(k.name);
        auto key = generateKey(k.kind, k.bits);
        ASSERT_TRUE(key);
        std::string path = dir.file(k.name);
        writePrivate(path, *writeOpensshKeyFile(*key, nullptr, "Kestrune confirmation key"));
        std::string out;
        ASSERT_EQ(agent.add(path, &out), 0) << out;
        ASSERT_EQ(run("SSH_AUTH_SOCK=" + agent.socket() + " ssh-add -l", out), 0);
        std::string fingerprint = *fingerprintLine({key->type(), key->publicBlob(), ""});
        std::string digest = fingerprint.substr(fingerprint.find("SHA256:"));
        EXPECT_NE(out.find(digest + " Kestrune confirmation key ("), std::string::npos) << out;
    }
}

} // namespace
