/*
 * Host-key table rows, public-key blob parsing (RFC 4253 6.6, RFC 5656, RFC 8709) into EVP_PKEY
 * values, and signature checks through EVP_DigestVerify.
 */
#include "ssh/hostkey/public_key.h"

#include <openssl/core_names.h>
#include <openssl/dsa.h>
#include <openssl/ec.h>
#include <openssl/param_build.h>

#include <array>

#include "bytes/base64.h"
#include "ssh/base/bytes.h"

namespace ssh {
namespace {

using F = KeyFamily;

// name, key type, signature name, digest, family, certificate
constexpr std::array<HostKeyAlg, 16> hostKeyAlgs{{
    {"ssh-ed448", "ssh-ed448", "ssh-ed448", nullptr, F::ed448, false},
    {"ssh-ed25519-cert-v01@openssh.com", "ssh-ed25519-cert-v01@openssh.com", "ssh-ed25519", nullptr,
     F::ed25519, true},
    {"ssh-ed25519", "ssh-ed25519", "ssh-ed25519", nullptr, F::ed25519, false},
    {"ecdsa-sha2-nistp256-cert-v01@openssh.com", "ecdsa-sha2-nistp256-cert-v01@openssh.com",
     "ecdsa-sha2-nistp256", "SHA256", F::ecdsaP256, true},
    {"ecdsa-sha2-nistp384-cert-v01@openssh.com", "ecdsa-sha2-nistp384-cert-v01@openssh.com",
     "ecdsa-sha2-nistp384", "SHA384", F::ecdsaP384, true},
    {"ecdsa-sha2-nistp521-cert-v01@openssh.com", "ecdsa-sha2-nistp521-cert-v01@openssh.com",
     "ecdsa-sha2-nistp521", "SHA512", F::ecdsaP521, true},
    {"ecdsa-sha2-nistp256", "ecdsa-sha2-nistp256", "ecdsa-sha2-nistp256", "SHA256", F::ecdsaP256, false},
    {"ecdsa-sha2-nistp384", "ecdsa-sha2-nistp384", "ecdsa-sha2-nistp384", "SHA384", F::ecdsaP384, false},
    {"ecdsa-sha2-nistp521", "ecdsa-sha2-nistp521", "ecdsa-sha2-nistp521", "SHA512", F::ecdsaP521, false},
    {"rsa-sha2-512-cert-v01@openssh.com", "ssh-rsa-cert-v01@openssh.com", "rsa-sha2-512", "SHA512", F::rsa,
     true},
    {"rsa-sha2-256-cert-v01@openssh.com", "ssh-rsa-cert-v01@openssh.com", "rsa-sha2-256", "SHA256", F::rsa,
     true},
    {"rsa-sha2-512", "ssh-rsa", "rsa-sha2-512", "SHA512", F::rsa, false},
    {"rsa-sha2-256", "ssh-rsa", "rsa-sha2-256", "SHA256", F::rsa, false},
    {"ssh-rsa", "ssh-rsa", "ssh-rsa", "SHA1", F::rsa, false},
    {"ssh-dss-cert-v01@openssh.com", "ssh-dss-cert-v01@openssh.com", "ssh-dss", "SHA1", F::dsa, true},
    {"ssh-dss", "ssh-dss", "ssh-dss", "SHA1", F::dsa, false},
}};

struct CurveRow {
    std::string_view keyType, curveId;
    const char *group;
    size_t coordBytes;
    KeyFamily family;
    int bits;
};

constexpr std::array<CurveRow, 3> curves{{
    {"ecdsa-sha2-nistp256", "nistp256", "P-256", 32, F::ecdsaP256, 256},
    {"ecdsa-sha2-nistp384", "nistp384", "P-384", 48, F::ecdsaP384, 384},
    {"ecdsa-sha2-nistp521", "nistp521", "P-521", 66, F::ecdsaP521, 521},
}};

constexpr int rsaMinBits = 1024, rsaMaxBits = 16384;

EVP_PKEY *fromParams(const char *kind, OSSL_PARAM_BLD *bld)
{
    OSSL_PARAM *params = OSSL_PARAM_BLD_to_param(bld);
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, kind, nullptr));
    EVP_PKEY *pkey = nullptr;
    if (params && ctx && EVP_PKEY_fromdata_init(ctx.get()) == 1)
        EVP_PKEY_fromdata(ctx.get(), &pkey, EVP_PKEY_PUBLIC_KEY, params);
    OSSL_PARAM_free(params);
    return pkey;
}

struct BldFree {
    void operator()(OSSL_PARAM_BLD *b) const { OSSL_PARAM_BLD_free(b); }
};
using BldPtr = std::unique_ptr<OSSL_PARAM_BLD, BldFree>;

// Builds an RSA or DSA key from mpint fields, named by libcrypto parameter.
EVP_PKEY *fromBignums(const char *kind, std::initializer_list<std::pair<const char *, ByteView>> fields)
{
    BldPtr bld(OSSL_PARAM_BLD_new());
    std::vector<BignumPtr> keep;
    for (auto [param, value] : fields) {
        keep.push_back(bignumFrom(value));
        if (!keep.back() || OSSL_PARAM_BLD_push_BN(bld.get(), param, keep.back().get()) != 1)
            return nullptr;
    }
    return fromParams(kind, bld.get());
}

int bitLength(ByteView magnitude)
{
    if (magnitude.empty())
        return 0;
    int top = 0;
    for (uint8_t b = magnitude[0]; b; b >>= 1)
        top++;
    return static_cast<int>(magnitude.size() - 1) * 8 + top;
}

// DER of an (r, s) pair as libcrypto's ECDSA and DSA verifiers expect it.
Bytes derSignature(ByteView r, ByteView s, bool dsa)
{
    BIGNUM *br = BN_bin2bn(r.data(), static_cast<int>(r.size()), nullptr);
    BIGNUM *bs = BN_bin2bn(s.data(), static_cast<int>(s.size()), nullptr);
    Bytes out;
    unsigned char *der = nullptr;
    int len = -1;
    if (dsa) {
        DSA_SIG *sig = DSA_SIG_new();
        if (sig && br && bs && DSA_SIG_set0(sig, br, bs) == 1) {
            br = bs = nullptr;
            len = i2d_DSA_SIG(sig, &der);
        }
        DSA_SIG_free(sig);
    } else {
        ECDSA_SIG *sig = ECDSA_SIG_new();
        if (sig && br && bs && ECDSA_SIG_set0(sig, br, bs) == 1) {
            br = bs = nullptr;
            len = i2d_ECDSA_SIG(sig, &der);
        }
        ECDSA_SIG_free(sig);
    }
    BN_free(br);
    BN_free(bs);
    if (len > 0)
        out.assign(der, der + len);
    OPENSSL_free(der);
    return out;
}

bool digestVerify(EVP_PKEY *pkey, const char *digest, ByteView sig, ByteView data)
{
    MdCtxPtr ctx(EVP_MD_CTX_new());
    const EVP_MD *md = digest ? fetchDigest(digest) : nullptr;
    if (!ctx || (digest && !md))
        return false;
    if (EVP_DigestVerifyInit_ex(ctx.get(), nullptr, digest, nullptr, nullptr, pkey, nullptr) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), sig.data(), sig.size(), data.data(), data.size()) == 1;
}

} // namespace

std::span<const HostKeyAlg> hostKeyTable() { return hostKeyAlgs; }

const HostKeyAlg *findHostKeyAlg(std::string_view name)
{
    for (const auto &a : hostKeyAlgs)
        if (a.name == name)
            return &a;
    return nullptr;
}

std::optional<PublicKey> PublicKey::parse(ByteView blob)
{
    Reader r(blob);
    std::string type;
    if (!r.name(type))
        return std::nullopt;
    PublicKey key;
    EVP_PKEY *pkey = nullptr;
    if (type == "ssh-ed25519" || type == "ssh-ed448") {
        bool ed448 = type == "ssh-ed448";
        ByteView pk;
        if (!r.string(pk) || !r.done() || pk.size() != (ed448 ? 57u : 32u))
            return std::nullopt;
        key.family_ = ed448 ? F::ed448 : F::ed25519;
        key.bits_ = ed448 ? 448 : 255;
        pkey = EVP_PKEY_new_raw_public_key(ed448 ? EVP_PKEY_ED448 : EVP_PKEY_ED25519, nullptr, pk.data(),
                                           pk.size());
    } else if (type == "ssh-rsa") {
        ByteView e, n;
        if (!r.mpint(e) || !r.mpint(n) || !r.done())
            return std::nullopt;
        key.bits_ = bitLength(n);
        if (key.bits_ < rsaMinBits || key.bits_ > rsaMaxBits || bitLength(e) > 32)
            return std::nullopt;
        key.family_ = F::rsa;
        pkey = fromBignums("RSA", {{OSSL_PKEY_PARAM_RSA_N, n}, {OSSL_PKEY_PARAM_RSA_E, e}});
    } else if (type == "ssh-dss") {
        ByteView p, q, g, y;
        if (!r.mpint(p) || !r.mpint(q) || !r.mpint(g) || !r.mpint(y) || !r.done())
            return std::nullopt;
        key.bits_ = bitLength(p);
        if (key.bits_ < 1024 || key.bits_ > 3072 || bitLength(q) > 256)
            return std::nullopt;
        key.family_ = F::dsa;
        pkey = fromBignums("DSA", {{OSSL_PKEY_PARAM_FFC_P, p},
                                   {OSSL_PKEY_PARAM_FFC_Q, q},
                                   {OSSL_PKEY_PARAM_FFC_G, g},
                                   {OSSL_PKEY_PARAM_PUB_KEY, y}});
    } else {
        const CurveRow *curve = nullptr;
        for (const auto &c : curves)
            if (c.keyType == type)
                curve = &c;
        std::string_view curve_id;
        ByteView point;
        if (!curve || !r.text(curve_id, kMaxNameLength) || curve_id != curve->curveId || !r.string(point) ||
            !r.done())
            return std::nullopt;
        // Uncompressed points only: 0x04, x, y.
        if (point.size() != 1 + 2 * curve->coordBytes || point[0] != 0x04)
            return std::nullopt;
        key.family_ = curve->family;
        key.bits_ = curve->bits;
        BldPtr bld(OSSL_PARAM_BLD_new());
        if (!bld ||
            OSSL_PARAM_BLD_push_utf8_string(bld.get(), OSSL_PKEY_PARAM_GROUP_NAME, curve->group, 0) != 1 ||
            OSSL_PARAM_BLD_push_octet_string(bld.get(), OSSL_PKEY_PARAM_PUB_KEY, point.data(),
                                             point.size()) != 1)
            return std::nullopt;
        pkey = fromParams("EC", bld.get());
    }
    if (!pkey)
        return std::nullopt;
    key.pkey_.reset(pkey, EVP_PKEY_free);
    key.type_ = type;
    key.blob_.assign(blob.begin(), blob.end());
    return key;
}

bool PublicKey::verify(const HostKeyAlg &alg, ByteView signature, ByteView data) const
{
    if (alg.family != family_)
        return false;
    Reader r(signature);
    std::string_view name;
    ByteView sig;
    if (!r.text(name, kMaxNameLength) || name != alg.sigName || !r.string(sig) || !r.done())
        return false;
    switch (family_) {
    case F::ed25519:
    case F::ed448:
        return sig.size() == (family_ == F::ed448 ? 114u : 64u) &&
               digestVerify(pkey_.get(), nullptr, sig, data);
    case F::rsa: {
        // A signature may arrive with its leading zero bytes dropped; restore the modulus length.
        size_t len = static_cast<size_t>(EVP_PKEY_get_size(pkey_.get()));
        if (sig.size() > len || sig.empty())
            return false;
        Bytes padded(len - sig.size(), 0);
        padded.insert(padded.end(), sig.begin(), sig.end());
        return digestVerify(pkey_.get(), alg.digest, padded, data);
    }
    case F::dsa: {
        if (sig.size() != 40)
            return false;
        Bytes der = derSignature(sig.first(20), sig.subspan(20), true);
        return !der.empty() && digestVerify(pkey_.get(), alg.digest, der, data);
    }
    case F::ecdsaP256:
    case F::ecdsaP384:
    case F::ecdsaP521: {
        Reader rs(sig);
        ByteView rv, sv;
        if (!rs.mpint(rv) || !rs.mpint(sv) || !rs.done())
            return false;
        Bytes der = derSignature(rv, sv, false);
        return !der.empty() && digestVerify(pkey_.get(), alg.digest, der, data);
    }
    }
    return false;
}

bool PublicKey::verifyAny(ByteView signature, ByteView data) const
{
    Reader r(signature);
    std::string_view name;
    if (!r.text(name, kMaxNameLength) || name == "ssh-rsa")
        return false;
    for (const auto &alg : hostKeyAlgs)
        if (!alg.certificate && alg.sigName == name && alg.family == family_)
            return verify(alg, signature, data);
    return false;
}

std::string sha256Fingerprint(ByteView blob)
{
    return "SHA256:" + common::base64EncodeUnpadded(digest(fetchDigest("SHA256"), blob));
}

} // namespace ssh
