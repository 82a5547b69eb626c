/*
 * Windows preference lists: the completion of older lists by the insertion tables, the two
 * upgraded key-exchange defaults, and the item checks with their byte limits.
 */
#include "kit/windows/windows_order_import.h"

#include "kit/records/ssh_algorithm_orders.h"
#include "kit_test_support.h"

#include <gtest/gtest.h>

using namespace kit;
using kit_test::profileErrorOf;

namespace {

using Ids = std::vector<std::string>;

const std::string cipherError = "Cipher has an unsupported type or value.";
const std::string hostKeyError = "HostKey has an unsupported type or value.";
const std::string kexError = "KEX has an unsupported type or value.";

} // namespace

TEST(WindowsOrderImport, OlderListsAreCompletedByTheTables)
{
    EXPECT_EQ(WindowsCipherOrderImport::parse("aes,3des,WARN,des"),
              (Ids{"aes", "chacha20", "aesgcm", "3des", "WARN", "des", "blowfish", "arcfour"}));
    EXPECT_EQ(WindowsCipherOrderImport::parse("WARN"),
              (Ids{"WARN", "aes", "chacha20", "aesgcm", "3des", "des", "blowfish", "arcfour"}));
    EXPECT_EQ(WindowsHostKeyOrderImport::parse("ed25519,ecdsa,rsa,dsa,WARN"),
              (Ids{"ed448", "ed25519", "ecdsa", "rsa", "dsa", "WARN"}));
    EXPECT_EQ(WindowsKexImport::parse("ecdh,dh-gex-sha1,dh-group14-sha1,rsa,WARN,dh-group1-sha1"),
              (Ids{"ntru-curve25519", "mlkem-curve25519", "mlkem-nist", "ecdh", "dh-gex-sha1",
                   "dh-group16-sha512", "dh-group17-sha512", "dh-group18-sha512", "dh-group15-sha512",
                   "dh-group14-sha1", "rsa", "WARN", "dh-group1-sha1"}));
    // rsa and dh-group1-sha1 wait for the marker, which comes last in the table.
    EXPECT_EQ(WindowsKexImport::parse("ecdh"),
              (Ids{"ntru-curve25519", "mlkem-curve25519", "mlkem-nist", "ecdh", "dh-gex-sha1",
                   "dh-group16-sha512", "dh-group17-sha512", "dh-group18-sha512", "dh-group15-sha512",
                   "dh-group14-sha1", "rsa", "WARN", "dh-group1-sha1"}));
    // A complete list stays as written.
    const Ids stock = SSHHostKeyOrder.identifiers();
    const Ids reversed(stock.rbegin(), stock.rend());
    std::string text;
    for (const auto &id : reversed)
        text += (text.empty() ? "" : ",") + id;
    EXPECT_EQ(WindowsHostKeyOrderImport::parse(text), reversed);
}

TEST(WindowsOrderImport, LegacyKeyExchangeDefaultsAreUpgraded)
{
    EXPECT_EQ(WindowsKexImport::parse("dh-gex-sha1,dh-group14-sha1,dh-group1-sha1,rsa,WARN"),
              SSHKexOrder.identifiers());
    auto gexLast = SSHKexOrder.identifiers();
    gexLast.erase(gexLast.begin() + 4);
    gexLast.push_back("dh-gex-sha1");
    EXPECT_EQ(WindowsKexImport::parse("dh-group14-sha1,dh-group1-sha1,rsa,WARN,dh-gex-sha1"), gexLast);
    // The same identifiers in another order go through the table.
    auto other = WindowsKexImport::parse("dh-group14-sha1,dh-gex-sha1,dh-group1-sha1,rsa,WARN");
    EXPECT_EQ(Ids(other.begin() + 4, other.begin() + 10),
              (Ids{"dh-group16-sha512", "dh-group17-sha512", "dh-group18-sha512", "dh-group15-sha512",
                   "dh-group14-sha1", "dh-gex-sha1"}));
    EXPECT_EQ(other.back(), "WARN");
}

TEST(WindowsOrderImport, ItemsAndLengthsAreChecked)
{
    // Every complete list is far shorter than its limit, so values at the limit fail on their items
    // and those past it on their length, with the same sentence.
    const std::string ciphers = "aes,chacha20,aesgcm,3des,WARN,des,blowfish,arcfour";
    const std::string kex = "ntru-curve25519,mlkem-curve25519,mlkem-nist,ecdh,dh-gex-sha1,dh-group18-sha512,"
                            "dh-group17-sha512,dh-group16-sha512,dh-group15-sha512,dh-group14-sha1,rsa,WARN,"
                            "dh-group1-sha1";
    const std::pair<std::string, std::string> cipherCases[] = {
        {"", cipherError},
        {std::string(64, 'a'), cipherError},
        {std::string(65, 'a'), cipherError},
        {"aes,aes", cipherError},
        {"aes,,3des", cipherError},
        {"aes,", cipherError},
        {",aes", cipherError},
        {"AES", cipherError},
        {"aes ", cipherError},
        {ciphers, "(no error)"},
    };
    for (const auto &[value, sentence] : cipherCases)
        EXPECT_EQ(profileErrorOf([&] { WindowsCipherOrderImport::parse(value); }), sentence) << value;

    EXPECT_EQ(profileErrorOf([] { WindowsHostKeyOrderImport::parse("Ed25519"); }), hostKeyError);
    EXPECT_EQ(profileErrorOf([] { WindowsHostKeyOrderImport::parse("aes"); }), hostKeyError);
    EXPECT_EQ(profileErrorOf([] { WindowsHostKeyOrderImport::parse(""); }), hostKeyError);
    EXPECT_EQ(profileErrorOf([] { WindowsKexImport::parse("ECDH"); }), kexError);
    EXPECT_EQ(
        profileErrorOf([&] { WindowsKexImport::parse(kex + "," + std::string(256 - kex.size() - 1, 'x')); }),
        kexError);
    EXPECT_EQ(profileErrorOf([] { WindowsKexImport::parse(std::string(257, 'x')); }), kexError);
    EXPECT_EQ(WindowsKexImport::parse(kex), SSHKexOrder.identifiers());
}
