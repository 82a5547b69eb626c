/*
 * AgentProtocol on hand-built agent replies (the identities answer at each of its limits, the
 * malformed and duplicate lists), the request bodies, lock passwords, the success reply, and
 * the confirmation request names and contents.
 */
#include "kit/agent/agent_protocol.h"
#include "kit/agent/agent_sentences.h"

#include "kit_test_support.h"
#include "wire_test_support.h"

#include <gtest/gtest.h>

using kit::AgentProtocol;
using kit_test::Bytes;
using kit_test::profileErrorOf;
using kit_test::textBytes;
using kit_test::wireString;
using kit_test::word;
using kit_test::operator+;
namespace sentences = kit::agent_sentences;

namespace {

const std::string ok = "(no error)";

Bytes asBytes(const common::SecretBytes &bytes) { return Bytes(bytes.begin(), bytes.end()); }

// A key blob: the type, then `fill` as its one field.
Bytes keyBlob(const std::string &type = "ssh-ed25519", const std::string &fill = std::string(32, 'k'))
{
    return wireString(type) + wireString(fill);
}

// A blob of exactly `size` bytes that opens with a good key type.
Bytes blobOfSize(std::size_t size)
{
    Bytes blob = wireString("ssh-ed25519");
    blob.resize(size, 'x');
    return blob;
}

Bytes entry(const Bytes &blob, const std::string &comment)
{
    return word(blob.size()) + blob + wireString(comment);
}

// The identities answer: 12, the count, then the entries as given.
Bytes answer(std::size_t count, const Bytes &entries = {}) { return Bytes{12} + word(count) + entries; }

// `count` distinct keys with short comments.
Bytes entries(std::size_t count, std::size_t blobSize = 51, std::size_t commentSize = 1)
{
    Bytes out;
    for (std::size_t i = 0; i < count; ++i) {
        Bytes blob = blobOfSize(blobSize);
        for (std::size_t at = 0; at < 4; ++at)
            blob[blob.size() - 1 - at] = static_cast<std::uint8_t>(i >> (8 * at));
        out = out + entry(blob, std::string(commentSize, 'c'));
    }
    return out;
}

std::string identitiesError(const Bytes &reply)
{
    return profileErrorOf([&] { AgentProtocol::identities(reply); });
}

} // namespace

TEST(AgentProtocol, RequestBodies)
{
    kit::AgentIdentity certificateType(keyBlob("ssh-ed25519-cert-v01@openssh.com"),
                                       "ssh-ed25519-cert-v01@openssh.com", "c");
    EXPECT_EQ(asBytes(AgentProtocol::list()), Bytes{11});
    EXPECT_EQ(asBytes(AgentProtocol::removeAll()), Bytes{19});
    const Bytes &blob = certificateType.blob();
    EXPECT_EQ(asBytes(AgentProtocol::remove(certificateType)), (Bytes{18} + word(blob.size()) + blob));
    EXPECT_EQ(asBytes(AgentProtocol::lock("pa ss\u00E9 ", false)), Bytes{22} + wireString("pa ss\u00E9 "));
    EXPECT_EQ(asBytes(AgentProtocol::lock("pa ss\u00E9 ", true)), Bytes{23} + wireString("pa ss\u00E9 "));
    EXPECT_EQ(asBytes(AgentProtocol::string(Bytes{})), word(0));
    EXPECT_EQ(asBytes(AgentProtocol::string(Bytes{1, 2, 3})), (word(3) + Bytes{1, 2, 3}));
}

TEST(AgentProtocol, LockPasswordsAreOneTo4096BytesWithoutNul)
{
    std::string threeByteCharacters;
    for (int i = 0; i < 2000; ++i)
        threeByteCharacters += "\u20AC";
    struct Case {
        std::string password;
        std::string error;
    } cases[] = {
        {std::string(4096, 'a'), ok},
        {std::string(4097, 'a'), sentences::lockPassword},
        {threeByteCharacters, sentences::lockPassword}, // 2000 characters, 6000 bytes
        {"", sentences::lockPassword},
        {std::string("a\0b", 3), sentences::lockPassword},
        {"\xFF\xFE", sentences::lockPassword},
    };
    for (const Case &c : cases)
        for (bool unlock : {false, true})
            EXPECT_EQ(profileErrorOf([&] { AgentProtocol::lock(c.password, unlock); }), c.error)
                << c.password.size() << " bytes";
}

TEST(AgentProtocol, RequireSuccessAcceptsTheSuccessByteAlone)
{
    EXPECT_EQ(profileErrorOf([] { AgentProtocol::requireSuccess(Bytes{6}); }), ok);
    for (const Bytes &reply : {Bytes{}, Bytes{5}, Bytes{6, 0}, Bytes{0, 6}, Bytes{12}})
        EXPECT_EQ(profileErrorOf([&] { AgentProtocol::requireSuccess(reply); }), sentences::refused)
            << kit_test::hexText(reply);
}

TEST(AgentProtocol, IdentitiesInTheAgentsOrderWithCleanedComments)
{
    Bytes first = keyBlob("ssh-ed25519", std::string(32, 'a'));
    Bytes second = keyBlob("ecdsa-sha2-nistp256", "point");
    std::vector<kit::AgentIdentity> list = AgentProtocol::identities(
        answer(3, entry(first, "alice@host\r\nsecond \u202Eline\ttab") + entry(second, "") +
                      entry(keyBlob("ssh-rsa"), "\u00E9t\u00E9")));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].blob(), first);
    EXPECT_EQ(list[0].algorithm(), "ssh-ed25519");
    EXPECT_EQ(list[0].comment(), "alice@host second line\ttab");
    EXPECT_EQ(list[1].algorithm(), "ecdsa-sha2-nistp256");
    EXPECT_EQ(list[1].blob(), second);
    EXPECT_EQ(list[1].comment(), "");
    EXPECT_EQ(list[2].comment(), "\u00E9t\u00E9");
    EXPECT_TRUE(AgentProtocol::identities(answer(0)).empty());
}

TEST(AgentProtocol, IdentitiesAtTheirLimits)
{
    const std::string refused = sentences::invalidIdentities;
    struct Case {
        const char *name;
        Bytes reply;
        std::string error;
    } cases[] = {
        {"empty list", answer(0), ok},
        {"empty list and one byte more", answer(0) + Bytes{0}, refused},
        {"empty reply", Bytes{}, refused},
        {"failure reply", Bytes{5}, refused},
        {"failure byte before a good list", Bytes{5} + word(1) + entries(1), refused},
        {"count cut short", Bytes{12, 0, 0, 0}, refused},
        {"256 keys", answer(256, entries(256)), ok},
        {"257 keys", answer(257, entries(257)), refused},
        {"fewer keys than counted", answer(2, entries(1)), refused},
        {"trailing bytes after the last key", answer(1, entries(1)) + Bytes{0}, refused},
        {"blob of 16384 bytes", answer(1, entry(blobOfSize(16384), "c")), ok},
        {"blob of 16385 bytes", answer(1, entry(blobOfSize(16385), "c")), refused},
        {"comment of 4096 bytes", answer(1, entry(keyBlob(), std::string(4096, 'c'))), ok},
        {"comment of 4097 bytes", answer(1, entry(keyBlob(), std::string(4097, 'c'))), refused},
        {"blob length past the end", answer(1, word(100) + keyBlob()), refused},
        {"comment missing", answer(1, word(51) + keyBlob()), refused},
        {"well-formed but over 1 MiB", answer(60, entries(60, 16384, 4096)), refused},
        {"algorithm of 128 bytes", answer(1, entry(keyBlob(std::string(128, 'a')), "c")), ok},
        {"algorithm of 129 bytes", answer(1, entry(keyBlob(std::string(129, 'a')), "c")), refused},
        {"algorithm with a space", answer(1, entry(keyBlob("ssh ed25519"), "c")), refused},
        {"algorithm with a control byte", answer(1, entry(keyBlob("ssh-\x01"), "c")), refused},
        {"algorithm with DEL", answer(1, entry(keyBlob("ssh-\x7F"), "c")), refused},
        {"algorithm with a non-ASCII byte", answer(1, entry(keyBlob("ssh-\u00E9"), "c")), refused},
        {"empty algorithm", answer(1, entry(keyBlob(""), "c")), refused},
        {"empty blob", answer(1, entry(Bytes{}, "c")), refused},
        {"blob shorter than its type", answer(1, entry(word(20) + textBytes("ssh"), "c")), refused},
        {"comment not UTF-8", answer(1, entry(keyBlob(), "bad \xC3\x28")), refused},
        {"same blob twice", answer(2, entry(keyBlob(), "one") + entry(keyBlob(), "two")), refused},
    };
    for (const Case &c : cases)
        EXPECT_EQ(identitiesError(c.reply), c.error) << c.name;
}

TEST(AgentProtocol, ConfirmationRequestNames)
{
    const std::string hex32 = "0123456789abcdef0123456789abcdef";
    EXPECT_TRUE(AgentProtocol::isConfirmationRequestName("confirm-" + hex32 + ".request"));
    for (const std::string &name : std::vector<std::string>{
             "confirm-" + hex32.substr(1) + ".request", // 31 digits
             "confirm-" + hex32 + "0.request", // 33 digits
             "confirm-0123456789ABCDEF0123456789abcdef.request", // upper case
             "confirm-0123456789abcdeg0123456789abcdef.request", // not hexadecimal
             "confirm-" + hex32 + ".tmp",
             "confirm-" + hex32 + ".reply",
             "confirm-" + hex32 + ".request.tmp",
             "Confirm-" + hex32 + ".request",
             "" + hex32 + ".request",
             std::string(),
         })
        EXPECT_FALSE(AgentProtocol::isConfirmationRequestName(name)) << name;
}

TEST(AgentProtocol, ConfirmationDetails)
{
    const std::string refused = sentences::invalidConfirmation;
    struct Case {
        std::string contents;
        std::string error;
    } cases[] = {
        {std::string(2048, 'a'), ok},
        {std::string(2049, 'a'), refused},
        {"", refused},
        {std::string("Allow\0use", 9), refused},
        {"Allow \xFF", refused},
    };
    for (const Case &c : cases)
        EXPECT_EQ(profileErrorOf([&] { AgentProtocol::confirmationDetails(c.contents); }), c.error)
            << c.contents.size() << " bytes";
    EXPECT_EQ(AgentProtocol::confirmationDetails("Allow use of key\r\n\u202Ealice\tSHA256:x\x1b[2J"),
              "Allow use of key\nalice\tSHA256:x[2J");
}
