/*
 * The SSH choices a profile may override: the three algorithm orders with their labels and the
 * permutation rule, the two rekey limits, and host-key pins with their canonical Base64.
 */
#include "bytes/base64.h"
#include "kit/records/ssh_algorithm_orders.h"
#include "kit/records/ssh_host_key_pins.h"
#include "kit/records/ssh_rekey_limits.h"

#include "kit_test_support.h"

#include <gtest/gtest.h>

using namespace kit;
using kit_test::profileErrorOf;
using Strings = std::vector<std::string>;

namespace {

const std::string cipherError = "Include each SSH cipher family and the warning marker exactly once.";
const std::string hostKeyError = "Include each SSH host-key group and the warning marker exactly once.";
const std::string kexError = "Include each SSH key-exchange group and the warning marker exactly once.";
const std::string minutesError =
    "Use 0\u201335791 minutes before rekey, or leave blank for backend defaults.";
const std::string dataError = "Use bytes or a K, M or G suffix up to 1 TiB before rekey, or leave "
                              "blank for backend defaults. Use 0 to disable the data limit.";
const std::string pinsSizeError = "Use at most 4096 UTF-8 bytes for host-key fingerprints.";
const std::string pinsCountError = "Use at most eight distinct host-key fingerprints, one per line.";
const std::string pinFormatError = "Enter SHA256: followed by the 43-character unpadded host-key "
                                   "fingerprint, one per line. Obtain it through a trusted channel.";

// The unpadded Base64 of 32 bytes of `fill`.
std::string pin(std::uint8_t fill)
{
    std::vector<std::uint8_t> digest(32, fill);
    std::string text = common::base64Encode(digest);
    return "SHA256:" + text.substr(0, 43);
}

} // namespace

TEST(SSHAlgorithmOrders, StockListsAndLabels)
{
    EXPECT_EQ(SSHCipherOrder.identifiers(),
              (Strings{"aes", "chacha20", "aesgcm", "3des", "WARN", "des", "blowfish", "arcfour"}));
    EXPECT_EQ(SSHHostKeyOrder.identifiers(), (Strings{"ed448", "ed25519", "ecdsa", "rsa", "dsa", "WARN"}));
    EXPECT_EQ(SSHKexOrder.identifiers(),
              (Strings{"ntru-curve25519", "mlkem-curve25519", "mlkem-nist", "ecdh", "dh-gex-sha1",
                       "dh-group18-sha512", "dh-group17-sha512", "dh-group16-sha512", "dh-group15-sha512",
                       "dh-group14-sha1", "rsa", "WARN", "dh-group1-sha1"}));
    EXPECT_EQ(SSHCipherOrder.label("chacha20"), "ChaCha20 (SSH-2 only)");
    EXPECT_EQ(SSHCipherOrder.label("WARN"), "\u2014 warn below here \u2014");
    EXPECT_EQ(SSHHostKeyOrder.label("rsa"), "RSA");
    EXPECT_EQ(SSHKexOrder.label("rsa"), "RSA-based key exchange");
    EXPECT_EQ(SSHKexOrder.label("dh-group1-sha1"), "Diffie-Hellman group 1 (1024-bit)");
    EXPECT_EQ(SSHCipherOrder.label("warn"), "warn"); // exact match only
    EXPECT_EQ(SSHHostKeyOrder.label("unknown"), "unknown");
}

TEST(SSHAlgorithmOrders, AnOrderHoldsEveryIdentifierExactlyOnce)
{
    Strings stock = SSHCipherOrder.identifiers();
    Strings reversed(stock.rbegin(), stock.rend());
    Strings warnTwice = stock;
    warnTwice[0] = "WARN"; // "aes" missing, still 8 entries
    Strings nine = stock;
    nine.push_back("aes");
    Strings unknown = stock;
    unknown[1] = "twofish";

    EXPECT_EQ(profileErrorOf([&] { SSHCipherOrder.validate(std::nullopt); }), "(no error)");
    EXPECT_EQ(profileErrorOf([&] { SSHCipherOrder.validate(stock); }), "(no error)");
    EXPECT_EQ(profileErrorOf([&] { SSHCipherOrder.validate(reversed); }), "(no error)");
    for (const auto &bad : {Strings{}, warnTwice, nine, unknown})
        EXPECT_EQ(profileErrorOf([&] { SSHCipherOrder.validate(bad); }), cipherError);

    Strings noWarn = SSHHostKeyOrder.identifiers();
    noWarn.pop_back();
    EXPECT_EQ(profileErrorOf([&] { SSHHostKeyOrder.validate(noWarn); }), hostKeyError);
    EXPECT_EQ(profileErrorOf([&] { SSHHostKeyOrder.validate(SSHHostKeyOrder.identifiers()); }), "(no error)");
    // Each family checks against its own list.
    EXPECT_EQ(profileErrorOf([&] { SSHKexOrder.validate(stock); }), kexError);
    EXPECT_EQ(profileErrorOf([&] { SSHKexOrder.validate(SSHKexOrder.identifiers()); }), "(no error)");
}

TEST(SSHRekeyLimits, Minutes)
{
    EXPECT_EQ(SSHRekeyLimits::minutes(std::nullopt), std::nullopt);
    const std::pair<const char *, std::int64_t> valid[] = {
        {"0", 0}, {"35791", 35791}, {"0060", 60}, {"00000", 0}};
    for (auto [text, value] : valid)
        EXPECT_EQ(SSHRekeyLimits::minutes(std::string(text)), value) << text;
    for (const char *bad : {"", "123456", "35792", "+5", "-1", " 5", "5 ", "\u0665"})
        EXPECT_EQ(profileErrorOf([&] { SSHRekeyLimits::minutes(std::string(bad)); }), minutesError) << bad;
}

TEST(SSHRekeyLimits, DataBytes)
{
    EXPECT_EQ(SSHRekeyLimits::dataBytes(std::nullopt), std::nullopt);
    const std::pair<const char *, std::uint64_t> valid[] = {
        {"0", 0},
        {"1G", 1073741824},
        {"1g", 1073741824},
        {"1k", 1024},
        {"1K", 1024},
        {"3m", 3 * 1048576},
        {"1024G", 1ull << 40},
        {"1048576M", 1ull << 40},
        {"1099511627776", 1ull << 40},
        {"00000000000001", 1}, // 14 bytes
    };
    for (auto [text, value] : valid)
        EXPECT_EQ(SSHRekeyLimits::dataBytes(std::string(text)), value) << text;
    const char *invalid[] = {
        "1025G",
        "1099511627777",
        "1T",
        "G",
        "",
        "10 M",
        "12345678901234K",
        "-1",
        "1.5G",
        "000000000000001", // 15 bytes
        // Multiplied first, these pass 2^64; the first would wrap to exactly 1 GiB.
        "17179869185G",
        "9999999999999G",
    };
    for (const char *bad : invalid)
        EXPECT_EQ(profileErrorOf([&] { SSHRekeyLimits::dataBytes(std::string(bad)); }), dataError) << bad;
}

TEST(SSHHostKeyPins, ParseKeepsDistinctCanonicalPinsInOrder)
{
    EXPECT_EQ(SSHHostKeyPins::parse(std::nullopt), Strings{});
    EXPECT_EQ(SSHHostKeyPins::parse(std::string("")), Strings{});
    std::string text =
        "  " + pin(1) + "\t\n\n\r\n" + pin(2) + "\u2028" + pin(3) + "\u0085\u3000" + pin(4) + "\v";
    EXPECT_EQ(SSHHostKeyPins::parse(text), (Strings{pin(1), pin(2), pin(3), pin(4)}));
    EXPECT_EQ(SSHHostKeyPins::arguments(pin(1) + "\n" + pin(2)),
              (Strings{"-hostkey", pin(1), "-hostkey", pin(2)}));
    EXPECT_EQ(SSHHostKeyPins::arguments(std::nullopt), Strings{});

    std::string eight;
    for (std::uint8_t i = 0; i < 8; ++i)
        eight += pin(i) + "\n";
    EXPECT_EQ(SSHHostKeyPins::parse(eight).size(), 8u);
    EXPECT_EQ(profileErrorOf([&] { SSHHostKeyPins::parse(eight + pin(9)); }), pinsCountError);
    EXPECT_EQ(profileErrorOf([&] { SSHHostKeyPins::parse(pin(1) + "\n " + pin(1)); }), pinsCountError);
    // The count and distinctness rule comes before the form of each line.
    EXPECT_EQ(profileErrorOf([&] { SSHHostKeyPins::parse("x\nx"); }), pinsCountError);
    EXPECT_EQ(profileErrorOf([&] { SSHHostKeyPins::parse(std::string(4097, '\n')); }), pinsSizeError);
    EXPECT_EQ(SSHHostKeyPins::parse(std::string(4096, '\n')), Strings{});
}

TEST(SSHHostKeyPins, EachPinIsSHA256AndTheCanonicalUnpaddedDigest)
{
    std::string good = pin(0xab);
    std::string digest = good.substr(7);
    // The last of 43 characters carries 2 unused low bits; a set one is not the canonical form.
    std::string strayBits = good;
    strayBits.back() = digest.back() == 'A' ? 'B' : static_cast<char>(digest.back() + 1);
    ASSERT_NE(common::base64Decode(strayBits.substr(7) + "="), std::nullopt); // decodes, yet not canonical

    const std::string invalid[] = {
        "sha256:" + digest,
        "SHA256:" + digest + "=",
        "SHA256:" + digest.substr(1),
        "SHA256:" + digest + "A",
        "SHA256:" + digest.substr(0, 42) + "*",
        "SHA256: " + digest,
        "MD5:" + digest,
        strayBits,
    };
    EXPECT_EQ(profileErrorOf([&] { SSHHostKeyPins::parse(good); }), "(no error)");
    for (const auto &bad : invalid)
        EXPECT_EQ(profileErrorOf([&] { SSHHostKeyPins::parse(good + "\n" + bad); }), pinFormatError) << bad;
}
