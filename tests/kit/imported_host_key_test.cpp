/*
 * ImportedHostKey::identity and ::parse: tables of value names (ports, lengths, IPv6 literals,
 * trailing dots, percent escapes, hostile bytes) and of key data (the hexadecimal rules, the size
 * bounds of each type), then the exact blob of each layout built by hand from the wire rules.
 */
#include "kit/trust/imported_host_key.h"

#include "kit_test_support.h"
#include "wire_test_support.h"

#include <gtest/gtest.h>

using namespace kit;
using kit_test::Bytes;
using kit_test::hexBytes;
using kit_test::profileErrorOf;
using kit_test::wireString;
using kit_test::word;
using kit_test::operator+;

namespace {

const std::string badIdentity = "Unsupported host-key identity.";
const std::string badData = "Unsupported host-key identity or key data.";

std::string repeated(char c, std::size_t count) { return std::string(count, c); }

// An odd number of exactly `bits` bits in hexadecimal: top bit set, the rest of the digits "5".
std::string oddNumber(std::size_t bits)
{
    const std::size_t digits = (bits + 3) / 4;
    const char lead = "1248"[(bits - 1) % 4];
    return "0x" + std::string(1, lead) + repeated('5', digits - 1);
}

std::string identityError(const std::string &name)
{
    return profileErrorOf([&] { ImportedHostKey::identity(name); });
}

std::string parseError(const std::string &name, const std::string &value)
{
    return profileErrorOf([&] { ImportedHostKey::parse(name, value); });
}

Bytes bytesOfString(const Bytes &body) { return word(body.size()) + body; }

} // namespace

TEST(ImportedHostKeyIdentity, NamesTheirIdentitiesAndRefusals)
{
    const std::string label63 = repeated('a', 63);
    const std::string host253 = label63 + "." + label63 + "." + label63 + "." + repeated('b', 61);
    struct Case {
        std::string name;
        std::string id; // empty: refused
        bool canonical = true;
    };
    const Case cases[] = {
        {"rsa2@22:host.example", "rsa2@22:host.example"},
        {"rsa2@65535:h", "rsa2@65535:h"},
        {"rsa2@1:h", "rsa2@1:h"},
        {"@22:h", "@22:h"}, // the type is judged by parse
        {"rsa2@0:h", ""},
        {"rsa2@65536:h", ""},
        {"rsa2@022:h", ""},
        {"rsa2@+22:h", ""},
        {"rsa2@ 22:h", ""},
        {"rsa2@22 :h", ""},
        {"rsa2@:h", ""},
        {"rsa2@99999999999999999999999:h", ""},
        {"rsa222:h", ""},
        {"rsa2@22", ""},
        {"rsa2@22:", ""},
        // IPv6 literals are kept as written; brackets are not host characters.
        {"rsa2@22:::1", "rsa2@22:::1"},
        {"rsa2@22:FE80::1", "rsa2@22:FE80::1"},
        {"rsa2@22:[::1]", ""},
        {"rsa2@22:1:2:3", ""},
        {"rsa2@22:a:b", ""},
        // One trailing dot is dropped; labels are 1 to 63 bytes without an outer hyphen.
        {"rsa2@22:host.example.", "rsa2@22:host.example"},
        {"rsa2@22:host.example..", ""},
        {"rsa2@22:.", ""},
        {"rsa2@22:a..b", ""},
        {"rsa2@22:.a", ""},
        {"rsa2@22:" + label63 + ".x", "rsa2@22:" + label63 + ".x"},
        {"rsa2@22:" + label63 + "a.x", ""},
        {"rsa2@22:-a.x", ""},
        {"rsa2@22:a-.x", ""},
        {"rsa2@22:a-b_c.x", "rsa2@22:a-b_c.x"},
        {"rsa2@22:" + host253, "rsa2@22:" + host253},
        {"rsa2@22:" + host253 + "b", ""},
        // Escapes decode; the result is not canonical.
        {"rsa2@22:host%2eexample", "rsa2@22:host.example", false},
        {"rsa2@22:h%2D1", "rsa2@22:h-1", false},
        {"rsa2@22:h%2", ""},
        {"rsa2@22:h%", ""},
        {"rsa2@22:h%zz", ""},
        {"rsa2@22:h%%41", ""},
        // Nothing that could split or extend a trust line gets through, escaped or not.
        {"rsa2@22:h\rx", ""},
        {"rsa2@22:h\nx", ""},
        {"rsa2@22:h x", ""},
        {"rsa2@22:h=x", ""},
        {"rsa2@22:h@x", ""},
        {"rsa2@22:h%0Ax", ""},
        {"rsa2@22:h%0Dx", ""},
        {"rsa2@22:h%20x", ""},
        {"rsa2@22:h%00x", ""},
        {"rsa2@22:h%C3%A9", ""},
        {"rsa2@22:h\xC3\xA9", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.id.empty()) {
            EXPECT_EQ(identityError(c.name), badIdentity);
            continue;
        }
        const HostKeyIdentity identity = ImportedHostKey::identity(c.name);
        EXPECT_EQ(identity.id, c.id);
        EXPECT_EQ(identity.type + "@" + std::to_string(identity.port) + ":" + identity.host, c.id);
        EXPECT_EQ(identity.canonical, c.canonical);
    }
}

TEST(ImportedHostKeyIdentity, NamesUpTo512BytesAreExamined)
{
    const std::string tail = "@22:h";
    EXPECT_EQ(ImportedHostKey::identity(repeated('t', 512 - tail.size()) + tail).port, 22);
    EXPECT_EQ(identityError(repeated('t', 513 - tail.size()) + tail), badIdentity);
}

TEST(ImportedHostKeyParse, NumbersAreCheckedAndStoredCanonically)
{
    const std::string n = oddNumber(1024);
    struct Case {
        std::string value;
        std::string cache; // empty: refused
    };
    const Case cases[] = {
        {"0x10001," + n, "0x10001," + n},
        {"0x010001," + n, "0x10001," + n},
        {"0x00010001," + n, "0x10001," + n}, // 2 + 2 x 4 characters
        {"0x000010001," + n, ""}, // one digit more, though the value fits
        {"0x1000F," + n, "0x1000f," + n},
        {"0X10001," + n, ""},
        {"0x," + n, ""},
        {" 0x10001," + n, ""},
        {"0x10001 ," + n, ""},
        {"0x1000g," + n, ""},
        {"10001," + n, ""},
        {"0x10001," + n + ",0x3", ""},
        {"0x10001", ""},
        {"", ""},
        {"0x10001,," + n, ""},
        // The exponent: odd, and at least 3 as a single byte; at most 4 bytes.
        {"0x3," + n, "0x3," + n},
        {"0x1," + n, ""},
        {"0x2," + n, ""},
        {"0x0," + n, ""},
        {"0x10000," + n, ""},
        {"0xffffffff," + n, "0xffffffff," + n},
        {"0x100000001," + n, ""},
        {"0x101," + n, "0x101," + n}, // two bytes, so its value needs no floor
        // The modulus: odd, 1024 to 16384 bits.
        {"0x3," + n.substr(0, n.size() - 1) + "4", ""},
        {"0x3," + oddNumber(1023), ""},
        {"0x3," + oddNumber(16384), "0x3," + oddNumber(16384)},
        {"0x3," + oddNumber(16385), ""},
        {"0x3,0x00" + n.substr(2), "0x3," + n},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.substr(0, 40));
        if (c.cache.empty()) {
            EXPECT_EQ(parseError("rsa2@22:h", c.value), badData);
            continue;
        }
        const ImportedHostKey key = ImportedHostKey::parse("rsa2@22:h", c.value);
        EXPECT_EQ(key.cache, c.cache);
        EXPECT_EQ(key.line(), "rsa2@22:h " + c.cache + "\n");
    }
}

TEST(ImportedHostKeyParse, RefusesNamesAndValuesItCannotTrust)
{
    const std::string value = "0x10001," + oddNumber(1024);
    EXPECT_EQ(parseError("rsa2@022:h", value), badIdentity); // the identity's own sentence
    EXPECT_EQ(parseError("rsa2@22:h%2Ex", value), badData); // not canonical
    EXPECT_EQ(parseError("ssh-rsa@22:h", value), badData);
    EXPECT_EQ(parseError("RSA2@22:h", value), badData);
    EXPECT_EQ(parseError("rsa2 @22:h", value), badData);
    EXPECT_EQ(parseError("rsa2@22:h", value + "\n"), badData);
    EXPECT_EQ(parseError("rsa2@22:h", value + "\nrsa2@22:evil 0x3,0x5"), badData);
}

TEST(ImportedHostKeyParse, RecordsItsIdentityAndMeasuresTheValueInBytes)
{
    const ImportedHostKey key = ImportedHostKey::parse("rsa2@2222:Host.Example.", "0x3," + oddNumber(1024));
    EXPECT_EQ(key.host, "Host.Example");
    EXPECT_EQ(key.port, 2222);
    EXPECT_EQ(key.type, "rsa2");
    EXPECT_EQ(key.id(), "rsa2@2222:Host.Example");
    const ImportedHostKey ipv6 = ImportedHostKey::parse("ssh-ed25519@22:::1", "0x0,0x1");
    EXPECT_EQ(ipv6.line(), "ssh-ed25519@22:::1 0x0,0x1\n");

    // The longest value an RSA key can have: both numbers at their limits.
    const std::string modulus = oddNumber(16384).substr(2);
    const std::string full = "0x00000003,0x" + modulus;
    EXPECT_EQ(ImportedHostKey::parse("rsa2@22:h", full).cache, "0x3,0x" + modulus);
}

TEST(ImportedHostKeyParse, DSABoundsAreOnPAndQ)
{
    const std::string q = "0x8" + repeated('1', 39); // 20 bytes, top bit set
    const std::string g = "0x2", y = "0x3";
    struct Case {
        std::string p, q;
        bool accepted;
    };
    const Case cases[] = {
        {oddNumber(1024), q, true},
        {oddNumber(2048), q, true},
        {oddNumber(1023), q, false},
        {oddNumber(2049), q, false},
        {oddNumber(1024), "0x7f" + repeated('f', 38), false}, // 20 bytes, first below 0x80
        {oddNumber(1024), "0x08" + repeated('1', 39), false}, // leading zeros count against the limit
        {oddNumber(1024), "0x1" + repeated('0', 40), false}, // 161 bits
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.p.size());
        const std::string value = c.p + "," + c.q + "," + g + "," + y;
        if (c.accepted)
            EXPECT_EQ(ImportedHostKey::parse("dss@22:h", value).type, "dss");
        else
            EXPECT_EQ(parseError("dss@22:h", value), badData);
    }
    EXPECT_EQ(parseError("dss@22:h", oddNumber(1024) + "," + q + "," + g), badData);
    EXPECT_EQ(parseError("dss@22:h", oddNumber(1024) + "," + q + "," + g + "," + y + ",0x1"), badData);
}

TEST(ImportedHostKeyParse, BlobsFollowTheWireLayoutOfEachType)
{
    // RSA and DSA numbers are mpints: a zero byte in front of a set top bit, zero as one 00 byte.
    const ImportedHostKey rsa = ImportedHostKey::parse("rsa2@22:h", "0x10001,0x8" + repeated('0', 254) + "1");
    const Bytes modulus = hexBytes("00 80") + Bytes(126, 0) + hexBytes("01");
    EXPECT_EQ(rsa.blob, wireString("ssh-rsa") + bytesOfString(hexBytes("01 00 01")) + bytesOfString(modulus));

    const std::string p = "0x8" + repeated('0', 254) + "1", q = "0xf" + repeated('0', 39);
    const ImportedHostKey dss = ImportedHostKey::parse("dss@22:h", p + "," + q + ",0x0,0x7f");
    EXPECT_EQ(dss.cache, p + "," + q + ",0x0,0x7f");
    EXPECT_EQ(dss.blob, wireString("ssh-dss") + bytesOfString(modulus) +
                            bytesOfString(hexBytes("00 f0") + Bytes(19, 0)) + bytesOfString(hexBytes("00")) +
                            bytesOfString(hexBytes("7f")));
    EXPECT_TRUE(dss.usesLegacyDSA());
    EXPECT_EQ(dss.displayType(), "DSA (legacy)");

    // Ed25519: y little-endian in 32 bytes, the top bit of the last byte from x's lowest bit.
    const std::string y = "0x7" + repeated('0', 59) + "0102";
    const Bytes encoded = hexBytes("02 01") + Bytes(29, 0) + hexBytes("70");
    EXPECT_EQ(ImportedHostKey::parse("ssh-ed25519@22:h", "0x2," + y).blob,
              wireString("ssh-ed25519") + bytesOfString(encoded));
    Bytes signedEncoding = encoded;
    signedEncoding[31] |= 0x80;
    for (const std::string &x : std::vector<std::string>{"0x1", "0xff", "0x1" + repeated('0', 62) + "1"})
        EXPECT_EQ(ImportedHostKey::parse("ssh-ed25519@22:h", x + "," + y).blob,
                  wireString("ssh-ed25519") + bytesOfString(signedEncoding))
            << x;
    EXPECT_EQ(ImportedHostKey::parse("ssh-ed25519@22:h", "0x100," + y).blob,
              wireString("ssh-ed25519") + bytesOfString(encoded));
    EXPECT_EQ(parseError("ssh-ed25519@22:h", "0x1,0x8" + repeated('0', 63)), badData); // needs bit 255
    EXPECT_EQ(parseError("ssh-ed25519@22:h", "0x1,0x1" + repeated('0', 64)), badData); // 33 bytes

    // Ed448: y in 56 bytes, then one byte carrying x's lowest bit at the top.
    EXPECT_EQ(ImportedHostKey::parse("ssh-ed448@22:h", "0x3,0x" + repeated('f', 112)).blob,
              wireString("ssh-ed448") + bytesOfString(Bytes(56, 0xff) + hexBytes("80")));
    EXPECT_EQ(ImportedHostKey::parse("ssh-ed448@22:h", "0x2,0x1").blob,
              wireString("ssh-ed448") + bytesOfString(hexBytes("01") + Bytes(56, 0)));
}

TEST(ImportedHostKeyParse, ECDSAValuesNameTheirCurveAndArePaddedToTheField)
{
    struct Curve {
        std::string type, curve;
        std::size_t field;
    };
    for (const Curve &c :
         {Curve{"ecdsa-sha2-nistp256", "nistp256", 32}, Curve{"ecdsa-sha2-nistp384", "nistp384", 48},
          Curve{"ecdsa-sha2-nistp521", "nistp521", 66}}) {
        SCOPED_TRACE(c.type);
        const std::string name = c.type + "@22:h";
        const ImportedHostKey key = ImportedHostKey::parse(name, c.curve + ",0x01,0xA");
        EXPECT_EQ(key.cache, c.curve + ",0x1,0xa");
        EXPECT_EQ(key.line(), name + " " + c.curve + ",0x1,0xa\n");
        const Bytes point =
            hexBytes("04") + Bytes(c.field - 1, 0) + hexBytes("01") + Bytes(c.field - 1, 0) + hexBytes("0a");
        EXPECT_EQ(key.blob, wireString(c.type) + wireString(c.curve) + bytesOfString(point));
        const std::string full = "0x" + repeated('e', 2 * c.field);
        EXPECT_EQ(ImportedHostKey::parse(name, c.curve + "," + full + "," + full).blob,
                  wireString(c.type) + wireString(c.curve) +
                      bytesOfString(hexBytes("04") + Bytes(2 * c.field, 0xee)));
        EXPECT_EQ(parseError(name, c.curve + "," + full + "e," + full), badData);
        EXPECT_EQ(parseError(name, c.curve + ",0x1"), badData);
        EXPECT_EQ(parseError(name, c.curve + ",0x1,0x2,0x3"), badData);
        EXPECT_EQ(parseError(name, "0x1,0x2"), badData);
        EXPECT_EQ(parseError(name, "ecdsa-sha2-" + c.curve + ",0x1,0x2"), badData);
    }
    EXPECT_EQ(parseError("ecdsa-sha2-nistp256@22:h", "nistp384,0x1,0x2"), badData);
    EXPECT_EQ(ImportedHostKey::parse("ecdsa-sha2-nistp384@22:h", "nistp384,0x1,0x2").displayType(),
              "ECDSA P-384");
}
