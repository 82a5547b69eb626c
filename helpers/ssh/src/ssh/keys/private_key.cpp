/*
 * Private keys: public blobs from libcrypto's key parameters, and signing through
 * EVP_DigestSign with the DER signatures of ECDSA and DSA turned into their SSH forms.
 */
#include "ssh/keys/private_key.h"

#include <openssl/core_names.h>
#include <openssl/dsa.h>
#include <openssl/ec.h>

#include <array>

#include "ssh/base/bytes.h"

namespace ssh {
namespace {

struct CurveName {
    const char *group;
    std::string_view keyType, curveId;
    KeyFamily family;
};

constexpr std::array<CurveName, 3> curves{{
    {"prime256v1", "ecdsa-sha2-nistp256", "nistp256", KeyFamily::ecdsaP256},
    {"secp384r1", "ecdsa-sha2-nistp384", "nistp384", KeyFamily::ecdsaP384},
    {"secp521r1", "ecdsa-sha2-nistp521", "nistp521", KeyFamily::ecdsaP521},
}};

bool pushBignum(Writer &w, EVP_PKEY *pkey, const char *param)
{
    BIGNUM *bn = nullptr;
    if (EVP_PKEY_get_bn_param(pkey, param, &bn) != 1)
        return false;
    BignumPtr owned(bn);
    w.mpint(bignumBytes(bn).view());
    return true;
}

const CurveName *curveOf(EVP_PKEY *pkey)
{
    char group[64] = {};
    size_t len = 0;
    if (EVP_PKEY_get_utf8_string_param(pkey, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, &len) != 1)
        return nullptr;
    std::string_view g(group, len);
    // libcrypto may name a curve either way.
    static constexpr std::array<std::pair<std::string_view, size_t>, 3> nist{
        {{"P-256", 0}, {"P-384", 1}, {"P-521", 2}}};
    for (const auto &[name, index] : nist)
        if (g == name)
            return &curves[index];
    for (const auto &c : curves)
        if (g == c.group)
            return &c;
    return nullptr;
}

// r and s of a DER (EC)DSA signature as big-endian magnitudes.
bool splitDer(ByteView der, bool dsa, SecretBytes &r, SecretBytes &s)
{
    const unsigned char *p = der.data();
    const BIGNUM *br = nullptr, *bs = nullptr;
    if (dsa) {
        DSA_SIG *sig = d2i_DSA_SIG(nullptr, &p, static_cast<long>(der.size()));
        if (!sig)
            return false;
        DSA_SIG_get0(sig, &br, &bs);
        r = bignumBytes(br);
        s = bignumBytes(bs);
        DSA_SIG_free(sig);
    } else {
        ECDSA_SIG *sig = d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(der.size()));
        if (!sig)
            return false;
        ECDSA_SIG_get0(sig, &br, &bs);
        r = bignumBytes(br);
        s = bignumBytes(bs);
        ECDSA_SIG_free(sig);
    }
    return true;
}

} // namespace

Bytes publicBlobOf(EVP_PKEY *pkey, KeyFamily *family)
{
    Bytes blob;
    Writer w(blob);
    KeyFamily f{};
    switch (EVP_PKEY_get_base_id(pkey)) {
    case EVP_PKEY_ED25519:
    case EVP_PKEY_ED448: {
        bool ed448 = EVP_PKEY_get_base_id(pkey) == EVP_PKEY_ED448;
        uint8_t pub[57];
        size_t len = sizeof pub;
        if (EVP_PKEY_get_raw_public_key(pkey, pub, &len) != 1 || len != (ed448 ? 57u : 32u))
            return {};
        w.string(ed448 ? "ssh-ed448" : "ssh-ed25519");
        w.string(ByteView(pub, len));
        f = ed448 ? KeyFamily::ed448 : KeyFamily::ed25519;
        break;
    }
    case EVP_PKEY_EC: {
        const CurveName *c = curveOf(pkey);
        uint8_t point[1 + 2 * 66];
        size_t len = 0;
        if (!c || EVP_PKEY_get_octet_string_param(pkey, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, point,
                                                  sizeof point, &len) != 1)
            return {};
        w.string(c->keyType);
        w.string(c->curveId);
        w.string(ByteView(point, len));
        f = c->family;
        break;
    }
    case EVP_PKEY_RSA:
        w.string("ssh-rsa");
        if (!pushBignum(w, pkey, OSSL_PKEY_PARAM_RSA_E) || !pushBignum(w, pkey, OSSL_PKEY_PARAM_RSA_N))
            return {};
        f = KeyFamily::rsa;
        break;
    case EVP_PKEY_DSA:
        w.string("ssh-dss");
        for (const char *param :
             {OSSL_PKEY_PARAM_FFC_P, OSSL_PKEY_PARAM_FFC_Q, OSSL_PKEY_PARAM_FFC_G, OSSL_PKEY_PARAM_PUB_KEY})
            if (!pushBignum(w, pkey, param))
                return {};
        f = KeyFamily::dsa;
        break;
    default: return {};
    }
    if (family)
        *family = f;
    return blob;
}

std::optional<PrivateKey> PrivateKey::fromPkey(PkeyPtr pkey)
{
    if (!pkey)
        return std::nullopt;
    PrivateKey key;
    key.blob_ = publicBlobOf(pkey.get(), &key.family_);
    auto parsed = key.blob_.empty() ? std::nullopt : PublicKey::parse(key.blob_);
    if (!parsed)
        return std::nullopt;
    key.type_ = parsed->type();
    key.pkey_.reset(pkey.release(), EVP_PKEY_free);
    return key;
}

std::optional<Bytes> PrivateKey::sign(std::string_view sig_name, ByteView data) const
{
    const HostKeyAlg *alg = findHostKeyAlg(sig_name);
    if (!alg || alg->certificate || alg->family != family_)
        return std::nullopt;
    MdCtxPtr ctx(EVP_MD_CTX_new());
    if (!ctx ||
        EVP_DigestSignInit_ex(ctx.get(), nullptr, alg->digest, nullptr, nullptr, pkey_.get(), nullptr) != 1)
        return std::nullopt;
    size_t len = 0;
    if (EVP_DigestSign(ctx.get(), nullptr, &len, data.data(), data.size()) != 1)
        return std::nullopt;
    Bytes raw(len);
    if (EVP_DigestSign(ctx.get(), raw.data(), &len, data.data(), data.size()) != 1)
        return std::nullopt;
    raw.resize(len);

    Bytes out;
    Writer w(out);
    w.string(alg->sigName);
    switch (family_) {
    case KeyFamily::dsa: {
        // Two 160-bit halves, each left-padded.
        SecretBytes r, s;
        if (!splitDer(raw, true, r, s) || r.size() > 20 || s.size() > 20)
            return std::nullopt;
        Bytes fixed(40, 0);
        std::copy(r.view().begin(), r.view().end(),
                  fixed.begin() + static_cast<std::ptrdiff_t>(20 - r.size()));
        std::copy(s.view().begin(), s.view().end(),
                  fixed.begin() + static_cast<std::ptrdiff_t>(40 - s.size()));
        w.string(fixed);
        break;
    }
    case KeyFamily::ecdsaP256:
    case KeyFamily::ecdsaP384:
    case KeyFamily::ecdsaP521: {
        SecretBytes r, s;
        if (!splitDer(raw, false, r, s))
            return std::nullopt;
        Bytes inner;
        Writer iw(inner);
        iw.mpint(r.view());
        iw.mpint(s.view());
        w.string(inner);
        break;
    }
    default: w.string(raw);
    }
    return out;
}

} // namespace ssh
