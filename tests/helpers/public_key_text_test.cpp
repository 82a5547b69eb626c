/*
 * Public keys as text: authorized_keys lines read with their comment byte for byte, certificate
 * and unknown types carried whole, hostile lines refused; fingerprint lines against ssh-keygen -l
 * for keys and a certificate it made; RFC 4716 files that ssh-keygen -e writes, and damaged ones.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "bytes/base64.h"
#include "ssh/base/bytes.h"
#include "ssh/crypto/openssl.h"
#include "ssh/keys/public_key_line.h"
#include "ssh/keys/rfc4716_file.h"
#include "support/sshd_server.h"

namespace {

using namespace ssh;
using sshtest::TempDir;

std::string outputOf(const std::string &command)
{
    std::string out;
    EXPECT_EQ(sshtest::run(command, &out), 0) << command;
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// A key made by ssh-keygen in dir: its .pub line.
std::string keygenPublicLine(const TempDir &dir, const std::string &name, const std::string &options)
{
    sshtest::run("ssh-keygen -q -N '' -C 'made by ssh-keygen' " + options + " -f " + dir.file(name));
    return outputOf("cat " + dir.file(name + ".pub"));
}

// A text, whether it is read, and the comment read from it.
struct TextCase {
    const char *name;
    std::string text;
    bool ok;
    std::string comment;
};

std::string blobOf(const std::string &type, const std::string &payload)
{
    Bytes blob;
    Writer w(blob);
    w.string(type);
    w.string(payload);
    return common::base64Encode(blob);
}

TEST(PublicKeyLine, LinesAreReadWithTheirCommentExactly)
{
    TempDir dir;
    std::string line = keygenPublicLine(dir, "k", "-t ed25519");
    std::string type = line.substr(0, line.find(' '));
    std::string b64 = line.substr(type.size() + 1, line.find(' ', type.size() + 1) - type.size() - 1);
    sshtest::run("ssh-keygen -q -N '' -t ed25519 -f " + dir.file("ca"));
    sshtest::run("ssh-keygen -q -s " + dir.file("ca") + " -I id -n user " + dir.file("k.pub"));
    std::string cert = outputOf("cat " + dir.file("k-cert.pub"));

    const TextCase cases[] = {
        {"as ssh-keygen writes it", line + "\n", true, "made by ssh-keygen"},
        {"no comment, no line end", type + " " + b64, true, ""},
        {"spaces kept around the comment", type + " " + b64 + "   two in front, two behind  ", true,
         "  two in front, two behind  "},
        {"CR LF line end", type + " " + b64 + " c\r\n", true, "c"},
        {"blanks before the type and a tab after it", "  " + type + "\t " + b64 + " c", true, "c"},
        {"a certificate", cert, true, "made by ssh-keygen"},
        {"a type we do not know", "sk-x@example.com " + blobOf("sk-x@example.com", "opaque") + " c", true,
         "c"},
        {"the line's type unlike the blob's", "ssh-rsa " + b64 + " c", false, ""},
        {"a known type that does not parse", type + " " + blobOf(type, "short") + " c", false, ""},
        {"broken base64", type + " " + b64.substr(1) + " c", false, ""},
        {"no key", type, false, ""},
        {"empty", "", false, ""},
        {"two lines", line + "\n" + line, false, ""},
        {"a NUL in the comment", type + " " + b64 + std::string(" a\0b", 4), false, ""},
        {"a CR inside", type + " " + b64 + " a\rb", false, ""},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto key = parsePublicLine(c.text);
        ASSERT_EQ(key.has_value(), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(key->comment, c.comment);
        // Written back, the line is the normal form of what was read.
        std::string normal =
            key->type + " " + common::base64Encode(key->blob) + (c.comment.empty() ? "" : " " + c.comment);
        EXPECT_EQ(publicLine(*key), normal);
    }
}

TEST(PublicKeyLine, FingerprintLinesAgreeWithSshKeygen)
{
    TempDir dir;
    struct Kind {
        const char *name, *options;
    } kinds[] = {{"ed25519", "-t ed25519"},
                 {"rsa", "-t rsa -b 3072"},
                 {"p256", "-t ecdsa -b 256"},
                 {"p384", "-t ecdsa -b 384"},
                 {"p521", "-t ecdsa -b 521"}};
    sshtest::run("ssh-keygen -q -N '' -t ed25519 -f " + dir.file("ca"));
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        std::string line = keygenPublicLine(dir, k.name, k.options);
        sshtest::run("ssh-keygen -q -s " + dir.file("ca") + " -I id -n user " +
                     dir.file(std::string(k.name) + ".pub"));
        for (const std::string &file : {std::string(k.name) + ".pub", std::string(k.name) + "-cert.pub"}) {
            SCOPED_TRACE(file);
            // "<bits> SHA256:<digest> <comment> (<TYPE>)"
            std::string theirs = outputOf("ssh-keygen -l -E sha256 -f " + dir.file(file));
            std::string bits = theirs.substr(0, theirs.find(' '));
            std::string digest = theirs.substr(bits.size() + 1, 50);
            if (std::string(k.name) == "ed25519")
                bits = "255"; // the curve's size, where ssh-keygen rounds up
            auto key = parsePublicLine(outputOf("cat " + dir.file(file)));
            ASSERT_TRUE(key);
            EXPECT_EQ(fingerprintLine(*key), key->type + " " + bits + " " + digest + " made by ssh-keygen");
        }
    }
    // An opaque type has no size to show.
    EXPECT_FALSE(fingerprintLine(*parsePublicLine("sk-x@example.com " + blobOf("sk-x@example.com", "o"))));
}

TEST(Rfc4716File, FilesFromSshKeygenAreReadAndDamagedOnesRefused)
{
    TempDir dir;
    std::string line = keygenPublicLine(dir, "k", "-t rsa -b 2048");
    std::string exported = outputOf("ssh-keygen -e -m RFC4716 -f " + dir.file("k.pub")) + "\n";
    auto expected = parsePublicLine(line);
    ASSERT_TRUE(expected);
    ASSERT_TRUE(isRfc4716File(exported));
    auto key = parseRfc4716File(exported);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->blob, expected->blob);
    // The quotes around its Comment header are gone.
    EXPECT_TRUE(key->comment.starts_with("2048-bit RSA, converted by ")) << key->comment;
    EXPECT_TRUE(key->comment.ends_with(" from OpenSSH")) << key->comment;

    std::string ours = *rfc4716File(*expected);
    std::string begin = "---- BEGIN SSH2 PUBLIC KEY ----\n", end = "---- END SSH2 PUBLIC KEY ----\n";
    std::string body = ours.substr(ours.find('\n', ours.find("Comment:")) + 1);
    body = body.substr(0, body.find("----"));
    const TextCase cases[] = {
        {"other headers skipped, one continued",
         begin + "x-Tag: a\\\nb: c\nComment: plain text\n" + body + end, true, "plain text"},
        {"a header tag in another case", begin + "COMMENT: \"q\\\"\"\n" + body + end, true, "q\""},
        {"CR LF lines and blank lines around", "\n" + begin + body + end + "\r\n\n", true, ""},
        {"no END line", begin + body, false, ""},
        {"a continuation at the end", begin + "Comment: a\\", false, ""},
        {"text after END", begin + body + end + "more\n", false, ""},
        {"a header after the body", begin + body + "Comment: late\n" + end, false, ""},
        {"a header without its space", begin + "Comment:x\n" + body + end, false, ""},
        {"a quote inside the quotes", begin + "Comment: \"a\"b\"\n" + body + end, false, ""},
        {"a dangling escape", begin + "Comment: \"a\\\"\n" + body + end, false, ""},
        {"broken base64", begin + body.substr(1) + end, false, ""},
        {"an empty body", begin + end, false, ""},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto read = parseRfc4716File(c.text);
        ASSERT_EQ(read.has_value(), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(read->comment, c.comment);
        EXPECT_EQ(read->blob, expected->blob);
    }
    EXPECT_FALSE(isRfc4716File(line));
}

// Comments strung together from the pieces the writer must escape or must not cut, folded at
// every position the 72-byte lines give: each reads back exactly, and ssh-keygen reads the key.
TEST(Rfc4716File, CommentsOfTrickyPiecesReadBackAtEveryFold)
{
    TempDir dir;
    auto key = parsePublicLine(keygenPublicLine(dir, "k", "-t ed25519"));
    ASSERT_TRUE(key);
    const std::string pieces[] = {"-",  "--", " ", ":", ": ",   " END ", "\"",
                                  "\\", "E",  "κ", "a", "----", "\\\\"};
    std::mt19937 random(4716);
    std::string file = dir.file("k.rfc");
    for (int round = 0; round < 300; round++) {
        std::string comment;
        size_t length = random() % 400;
        while (comment.size() < length) {
            const std::string &piece = pieces[random() % std::size(pieces)];
            if (comment.size() + piece.size() > 1024)
                break;
            comment += piece;
        }
        SCOPED_TRACE(comment);
        key->comment = comment;
        auto text = rfc4716File(*key);
        ASSERT_TRUE(text);
        for (size_t at = 0, end; at < text->size(); at = end + 1) {
            end = text->find('\n', at);
            ASSERT_LE(end - at, 72u);
        }
        auto read = parseRfc4716File(*text);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->comment, comment);
        EXPECT_EQ(read->blob, key->blob);
        if (round % 10 == 0) {
            sshtest::writeFile(file, *text);
            EXPECT_EQ(outputOf("ssh-keygen -i -m RFC4716 -f " + file),
                      key->type + " " + common::base64Encode(key->blob));
        }
    }
}

} // namespace
