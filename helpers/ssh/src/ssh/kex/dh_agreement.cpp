/*
 * Finite-field Diffie-Hellman (RFC 4253 section 8, RFC 4419) through libcrypto's DH keys: the
 * server's value f must satisfy 1 < f < p-1.
 */
#include <openssl/core_names.h>
#include <openssl/param_build.h>

#include "ssh/kex/key_agreement.h"

namespace ssh {
namespace {

struct BldFree {
    void operator()(OSSL_PARAM_BLD *b) const { OSSL_PARAM_BLD_free(b); }
};
struct ParamFree {
    void operator()(OSSL_PARAM *p) const { OSSL_PARAM_free(p); }
};

class DhAgreement final : public KeyAgreement {
public:
    DhAgreement(BignumPtr p, BignumPtr g, int bits) : p_(std::move(p)), g_(std::move(g)), bits_(bits) {}

    bool generate() override
    {
        PkeyPtr params = keyFrom(nullptr, EVP_PKEY_KEY_PARAMETERS);
        if (!params)
            return false;
        PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, params.get(), nullptr));
        EVP_PKEY *key = nullptr;
        if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &key) != 1)
            return false;
        key_.reset(key);
        BIGNUM *pub = nullptr;
        if (EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_PUB_KEY, &pub) != 1)
            return false;
        public_ = bignumBytes(pub);
        BN_free(pub);
        return true;
    }

    void putPublic(Writer &w) const override { w.mpint(public_.view()); }

    Error finish(Reader &r, Bytes &peer_wire, SecretBytes &shared) override
    {
        size_t at = r.position();
        ByteView f;
        if (!r.mpint(f))
            return Error::protocol;
        peer_wire.assign(r.spanFrom(at).begin(), r.spanFrom(at).end());
        BignumPtr fv = bignumFrom(f), limit(BN_dup(p_.get()));
        if (!fv || !limit || !BN_sub_word(limit.get(), 1))
            return Error::crypto;
        if (BN_cmp(fv.get(), BN_value_one()) <= 0 || BN_cmp(fv.get(), limit.get()) >= 0)
            return Error::kexFailed;
        PkeyPtr peer = keyFrom(fv.get(), EVP_PKEY_PUBLIC_KEY);
        PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key_.get(), nullptr));
        size_t len = 0;
        if (!peer || !ctx || EVP_PKEY_derive_init(ctx.get()) != 1 ||
            EVP_PKEY_derive_set_peer_ex(ctx.get(), peer.get(), 0) != 1 ||
            EVP_PKEY_derive(ctx.get(), nullptr, &len) != 1)
            return Error::crypto;
        shared = SecretBytes(len);
        if (EVP_PKEY_derive(ctx.get(), shared.data(), &len) != 1)
            return Error::crypto;
        shared.resize(len);
        return Error::none;
    }

private:
    PkeyPtr keyFrom(const BIGNUM *pub, int selection) const
    {
        std::unique_ptr<OSSL_PARAM_BLD, BldFree> bld(OSSL_PARAM_BLD_new());
        if (!bld || OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_FFC_P, p_.get()) != 1 ||
            OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_FFC_G, g_.get()) != 1 ||
            OSSL_PARAM_BLD_push_int(bld.get(), OSSL_PKEY_PARAM_DH_PRIV_LEN, bits_) != 1 ||
            (pub && OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_PUB_KEY, pub) != 1))
            return nullptr;
        std::unique_ptr<OSSL_PARAM, ParamFree> params(OSSL_PARAM_BLD_to_param(bld.get()));
        PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, "DH", nullptr));
        EVP_PKEY *key = nullptr;
        if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
            EVP_PKEY_fromdata(ctx.get(), &key, selection, params.get()) != 1)
            return nullptr;
        return PkeyPtr(key);
    }

    BignumPtr p_, g_;
    int bits_;
    PkeyPtr key_;
    SecretBytes public_;
};

} // namespace

std::unique_ptr<KeyAgreement> makeDhAgreement(BignumPtr p, BignumPtr g, int exponent_bits)
{
    return std::make_unique<DhAgreement>(std::move(p), std::move(g), exponent_bits);
}

} // namespace ssh
