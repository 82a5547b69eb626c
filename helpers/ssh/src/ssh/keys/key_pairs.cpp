/*
 * Key pairs from stored numbers (see key_pairs.h) through EVP_PKEY_fromdata; the parameter
 * arrays hold private values, so they are wiped before they are freed.
 */
#include "ssh/keys/key_pairs.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/param_build.h>
#include <openssl/params.h>

#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace ssh {
namespace {

struct BldFree {
    void operator()(OSSL_PARAM_BLD *b) const { OSSL_PARAM_BLD_free(b); }
};
using BldPtr = std::unique_ptr<OSSL_PARAM_BLD, BldFree>;
using Fill = std::function<bool(OSSL_PARAM_BLD *, std::vector<BignumPtr> &)>;

PkeyPtr keyPair(const char *kind, const Fill &fill)
{
    BldPtr bld(OSSL_PARAM_BLD_new());
    std::vector<BignumPtr> keep;
    if (!bld || !fill(bld.get(), keep))
        return nullptr;
    OSSL_PARAM *params = OSSL_PARAM_BLD_to_param(bld.get());
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, kind, nullptr));
    EVP_PKEY *pkey = nullptr;
    if (params && ctx && EVP_PKEY_fromdata_init(ctx.get()) == 1)
        EVP_PKEY_fromdata(ctx.get(), &pkey, EVP_PKEY_KEYPAIR, params);
    for (OSSL_PARAM *p = params; p && p->key; p++)
        OPENSSL_cleanse(p->data, p->data_size);
    OSSL_PARAM_free(params);
    return PkeyPtr(pkey);
}

bool push(OSSL_PARAM_BLD *bld, std::vector<BignumPtr> &keep, const char *param, ByteView value)
{
    keep.push_back(bignumFrom(value));
    return keep.back() && OSSL_PARAM_BLD_push_BN(bld, param, keep.back().get()) == 1;
}

bool push(OSSL_PARAM_BLD *bld, std::vector<BignumPtr> &keep, const char *param, BignumPtr value)
{
    keep.push_back(std::move(value));
    return keep.back() && OSSL_PARAM_BLD_push_BN(bld, param, keep.back().get()) == 1;
}

// d mod (f - 1), a CRT exponent.
BignumPtr crtExponent(ByteView d, ByteView f)
{
    BN_CTX *ctx = BN_CTX_new();
    BignumPtr bd = bignumFrom(d), f1 = bignumFrom(f), out(BN_new());
    bool ok =
        ctx && bd && f1 && out && BN_sub_word(f1.get(), 1) && BN_mod(out.get(), bd.get(), f1.get(), ctx);
    BN_CTX_free(ctx);
    return ok ? std::move(out) : nullptr;
}

} // namespace

PkeyPtr rsaKeyPair(const RsaNumbers &v)
{
    return keyPair("RSA", [&](OSSL_PARAM_BLD *b, std::vector<BignumPtr> &keep) {
        return push(b, keep, OSSL_PKEY_PARAM_RSA_N, v.n) && push(b, keep, OSSL_PKEY_PARAM_RSA_E, v.e) &&
               push(b, keep, OSSL_PKEY_PARAM_RSA_D, v.d) && push(b, keep, OSSL_PKEY_PARAM_RSA_FACTOR1, v.p) &&
               push(b, keep, OSSL_PKEY_PARAM_RSA_FACTOR2, v.q) &&
               push(b, keep, OSSL_PKEY_PARAM_RSA_EXPONENT1, crtExponent(v.d, v.p)) &&
               push(b, keep, OSSL_PKEY_PARAM_RSA_EXPONENT2, crtExponent(v.d, v.q)) &&
               push(b, keep, OSSL_PKEY_PARAM_RSA_COEFFICIENT1, v.iqmp);
    });
}

PkeyPtr dsaKeyPair(const DsaNumbers &v)
{
    return keyPair("DSA", [&](OSSL_PARAM_BLD *b, std::vector<BignumPtr> &keep) {
        return push(b, keep, OSSL_PKEY_PARAM_FFC_P, v.p) && push(b, keep, OSSL_PKEY_PARAM_FFC_Q, v.q) &&
               push(b, keep, OSSL_PKEY_PARAM_FFC_G, v.g) && push(b, keep, OSSL_PKEY_PARAM_PUB_KEY, v.y) &&
               push(b, keep, OSSL_PKEY_PARAM_PRIV_KEY, v.x);
    });
}

PkeyPtr ecdsaKeyPair(std::string_view key_type, ByteView point, ByteView scalar)
{
    static constexpr std::array<std::pair<std::string_view, const char *>, 3> groups{
        {{"ecdsa-sha2-nistp256", "P-256"},
         {"ecdsa-sha2-nistp384", "P-384"},
         {"ecdsa-sha2-nistp521", "P-521"}}};
    for (const auto &[name, group] : groups) {
        if (key_type != name)
            continue;
        return keyPair("EC", [&, group = group](OSSL_PARAM_BLD *b, std::vector<BignumPtr> &keep) {
            return OSSL_PARAM_BLD_push_utf8_string(b, OSSL_PKEY_PARAM_GROUP_NAME, group, 0) == 1 &&
                   OSSL_PARAM_BLD_push_octet_string(b, OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size()) ==
                       1 &&
                   push(b, keep, OSSL_PKEY_PARAM_PRIV_KEY, scalar);
        });
    }
    return nullptr;
}

PkeyPtr eddsaKeyPair(std::string_view key_type, ByteView private_key)
{
    int id = key_type == "ssh-ed25519" ? EVP_PKEY_ED25519 : key_type == "ssh-ed448" ? EVP_PKEY_ED448 : 0;
    size_t want = id == EVP_PKEY_ED25519 ? 32 : 57;
    if (id == 0 || private_key.size() != want)
        return nullptr;
    return PkeyPtr(EVP_PKEY_new_raw_private_key(id, nullptr, private_key.data(), private_key.size()));
}

bool writeKeyNumber(SecretWriter &w, const EVP_PKEY *pkey, const char *param)
{
    BIGNUM *bn = nullptr;
    if (EVP_PKEY_get_bn_param(pkey, param, &bn) != 1)
        return false;
    BignumPtr owned(bn);
    w.mpint(bignumBytes(bn).view());
    return true;
}

} // namespace ssh
