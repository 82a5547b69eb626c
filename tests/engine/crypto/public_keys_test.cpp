/*
 * The key records' parsers, writers and cache texts, below the validator: which blobs parse (the
 * validator refuses some of them later), how the canonical blob is written back, and the exact
 * cache-text forms of RSA, DSA, ECDSA and EdDSA keys.
 */
#include "crypto/dsa.h"
#include "crypto/ecc_keys.h"
#include "crypto/rsa.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/memory.h"
#include "base/strbuf.h"
#include "crypto/mpint_wire.h"

namespace {

using Bytes = std::string;

Bytes str(const Bytes &s)
{
    Bytes out(4, '\0');
    for (int i = 0; i < 4; i++)
        out[i] = static_cast<char>(s.size() >> (24 - 8 * i));
    return out + s;
}

Bytes mpint(uint64_t v)
{
    strbuf *sb = strbuf_new();
    mp_number *x = mp_from_integer(v);
    put_mp_ssh2(sb, x);
    mp_free(x);
    Bytes out(sb->text, sb->len);
    strbuf_free(sb);
    return out;
}

Bytes fromHex(const std::string &hex)
{
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

/* A parsed key, its written blob and its cache text. */
struct Parsed {
    bool ok = false;
    Bytes blob;
    std::string cache;
};

Parsed parse(const ssh_key_algorithm &alg, const Bytes &blob)
{
    Parsed r;
    key_handle *key = ssh_key_new_pub(&alg, make_ptrlen(blob.data(), blob.size()));
    if (!key)
        return r;
    r.ok = true;
    char *before = ssh_key_cache_str(key);
    strbuf *sb = strbuf_new();
    ssh_key_public_blob(key, BinarySink_UPCAST(sb));
    r.blob.assign(sb->text, sb->len);
    strbuf_free(sb);
    char *after = ssh_key_cache_str(key);
    r.cache = before;
    EXPECT_STREQ(before, after) << "writing the blob changed the cache text";
    sfree(before);
    sfree(after);
    ssh_key_free(key);
    return r;
}

const std::string kP256Gx = "6b17d1f2e12c4247f8bce6e563a440f277037d812deb33a0f4a13945d898c296";
const std::string kP256Gy = "4fe342e2fe1a7f9b8ee7eb4a7c0f9e162bce33576b315ececbb6406837bf51f5";
const std::string kP521Gx = "00c6858e06b70404e9cd9e3ecb662395b4429c648139053fb521f828af606b4d3dba"
                            "a14b5e77efe75928fe1dc127a2ffa8de3348b3c1856a429bf97e7e31c2e5bd66";
const std::string kP521Gy = "011839296a789a3bc0045c8a5fb42c7d1bd998f54449579b446817afbd17273e662c"
                            "97ee72995ef42640c550b9013fad0761353c7086a272c24088be94769fd16650";
// The edwards25519 base point, encoded: y = 4/5 with an even x.
const std::string kEd25519G = "5866666666666666666666666666666666666666666666666666666666666666";

Bytes p256(const Bytes &point, const Bytes &curve = "nistp256")
{
    return str("ecdsa-sha2-nistp256") + str(curve) + str(point);
}

Bytes ed25519(const Bytes &point) { return str("ssh-ed25519") + str(point); }

} // namespace

TEST(RsaKey, ParsesOnlyExponentsFromThree)
{
    for (auto [e, parses] :
         {std::pair<uint64_t, bool>{0, false}, {1, false}, {2, false}, {3, true}, {65537, true}})
        EXPECT_EQ(parse(ssh_rsa, str("ssh-rsa") + mpint(e) + mpint(0xC5)).ok, parses) << e;
}

TEST(RsaKey, CacheTextPutsTheExponentFirstAndBlobIsCanonical)
{
    Bytes blob = str("ssh-rsa") + mpint(65537) + mpint(0xC5);
    Parsed k = parse(ssh_rsa, blob);
    ASSERT_TRUE(k.ok);
    EXPECT_EQ(k.cache, "0x10001,0xc5");
    EXPECT_EQ(k.blob, blob);
    // Bytes after the last field do not stop the parse; the written blob leaves them out.
    Parsed trailing = parse(ssh_rsa, blob + "x");
    ASSERT_TRUE(trailing.ok);
    EXPECT_EQ(trailing.blob, blob);
}

TEST(RsaKey, RefusesOtherNamesAndMalformedNumbers)
{
    EXPECT_FALSE(parse(ssh_rsa, str("rsa-sha2-256") + mpint(65537) + mpint(0xC5)).ok);
    EXPECT_FALSE(parse(ssh_rsa, str("ssh-rsa") + str(Bytes("\0\x01\0\x01", 4)) + mpint(0xC5)).ok);
    EXPECT_FALSE(parse(ssh_rsa, str("ssh-rsa") + mpint(65537) + str("\xC5")).ok); // negative
    EXPECT_FALSE(parse(ssh_rsa, str("ssh-rsa") + mpint(65537)).ok);
}

TEST(DsaKey, ParsesZeroGAndYButNotZeroPOrQ)
{
    Bytes name = str("ssh-dss");
    EXPECT_FALSE(parse(ssh_dsa, name + mpint(0) + mpint(11) + mpint(4) + mpint(8)).ok);
    EXPECT_FALSE(parse(ssh_dsa, name + mpint(23) + mpint(0) + mpint(4) + mpint(8)).ok);
    EXPECT_TRUE(parse(ssh_dsa, name + mpint(23) + mpint(11) + mpint(0) + mpint(0)).ok);
    EXPECT_FALSE(parse(ssh_dsa, name + mpint(23) + mpint(11) + mpint(4)).ok);

    Bytes blob = name + mpint(23) + mpint(11) + mpint(4) + mpint(8);
    Parsed k = parse(ssh_dsa, blob);
    ASSERT_TRUE(k.ok);
    EXPECT_EQ(k.cache, "0x17,0xb,0x4,0x8");
    EXPECT_EQ(k.blob, blob);
}

TEST(EcdsaKey, PointFormsAndCurveNames)
{
    Bytes x = fromHex(kP256Gx), y = fromHex(kP256Gy);
    std::string cache = "nistp256,0x" + kP256Gx + ",0x" + kP256Gy;
    Bytes canonical = p256("\x04" + x + y);

    Parsed plain = parse(ssh_ecdsa_nistp256, canonical);
    ASSERT_TRUE(plain.ok);
    EXPECT_EQ(plain.cache, cache);
    EXPECT_EQ(plain.blob, canonical);

    // Compressed (the generator's y is odd) and zero-padded forms parse and are written back
    // uncompressed at 32 bytes a coordinate.
    for (const Bytes &point : {"\x03" + x, Bytes("\x04\0", 2) + x + Bytes(1, '\0') + y}) {
        Parsed k = parse(ssh_ecdsa_nistp256, p256(point));
        ASSERT_TRUE(k.ok);
        EXPECT_EQ(k.cache, cache);
        EXPECT_EQ(k.blob, canonical);
    }

    Bytes off = y;
    off.back() ^= 1;
    for (const Bytes &refused :
         {p256("\x04" + x + off), p256("\x05" + x + y), p256("\x04" + x + y.substr(1)),
          p256("\x04" + x + y, "nistp384"), p256(""), str("ecdsa-sha2-nistp256") + str("nistp256")})
        EXPECT_FALSE(parse(ssh_ecdsa_nistp256, refused).ok);
}

TEST(EcdsaKey, IdentityParsesAndIsWrittenAsOneZeroByte)
{
    Parsed k = parse(ssh_ecdsa_nistp256, p256(Bytes("\0\x01\x02", 3)));
    ASSERT_TRUE(k.ok);
    EXPECT_EQ(k.cache, "nistp256,0x0,0x0");
    EXPECT_EQ(k.blob, p256(Bytes(1, '\0')));
}

TEST(EcdsaKey, P521PointStringIs133Bytes)
{
    Bytes canonical =
        str("ecdsa-sha2-nistp521") + str("nistp521") + str("\x04" + fromHex(kP521Gx) + fromHex(kP521Gy));
    Parsed k = parse(ssh_ecdsa_nistp521, canonical);
    ASSERT_TRUE(k.ok);
    EXPECT_EQ(k.blob, canonical);
    EXPECT_EQ(k.blob.size(), 4 + 19 + 4 + 8 + 4 + 133u);
    EXPECT_EQ(k.cache, "nistp521,0x" + kP521Gx.substr(2) + ",0x" + kP521Gy.substr(1));
}

TEST(EddsaKey, BasePointAndEncodingEdges)
{
    Bytes g = fromHex(kEd25519G);
    Parsed k = parse(ssh_ecdsa_ed25519, ed25519(g));
    ASSERT_TRUE(k.ok);
    EXPECT_EQ(k.cache, "0x216936d3cd6e53fec0a4e231fdd6dc5c692cc7609525a7b2c9562d608f25d51a,"
                       "0x6666666666666666666666666666666666666666666666666666666666666658");
    EXPECT_EQ(k.blob, ed25519(g));

    // One more zero byte still names the point; the written string is 32 bytes.
    Parsed longer = parse(ssh_ecdsa_ed25519, ed25519(g + Bytes(1, '\0')));
    ASSERT_TRUE(longer.ok);
    EXPECT_EQ(longer.blob, ed25519(g));

    // A short string is a small y: y = 1 is the identity.
    Parsed one = parse(ssh_ecdsa_ed25519, ed25519("\x01"));
    ASSERT_TRUE(one.ok);
    EXPECT_EQ(one.cache, "0x0,0x1");

    // y = p with the sign bit set, y = 2^255 - 1, and a y with no x are refused.
    Bytes p_with_sign = fromHex("edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff");
    Bytes top = fromHex("ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
    for (const Bytes &point : {p_with_sign, top, Bytes("\x02")})
        EXPECT_FALSE(parse(ssh_ecdsa_ed25519, ed25519(point)).ok);
    EXPECT_FALSE(parse(ssh_ecdsa_ed25519, str("ssh-ed25519")).ok);
}
