/*
 * Elliptic-curve exchanges: ECDH over the NIST curves (RFC 5656, uncompressed points checked on
 * the curve by libcrypto) and X25519 (RFC 8731, an all-zero shared secret refused).
 */
#include <openssl/core_names.h>
#include <openssl/param_build.h>

#include <cstring>
#include <string>

#include "ssh/kex/key_agreement.h"

namespace ssh {
namespace {

class CurveAgreement final : public KeyAgreement {
public:
    explicit CurveAgreement(const char *group) : group_(group), x25519_(group_ == "X25519") {}

    bool generate() override
    {
        EVP_PKEY *key = x25519_ ? EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519")
                                : EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", group_.c_str());
        if (!key)
            return false;
        key_.reset(key);
        size_t len = 0;
        if (x25519_) {
            public_.resize(32);
            len = 32;
            return EVP_PKEY_get_raw_public_key(key, public_.data(), &len) == 1 && len == 32;
        }
        public_.resize(200);
        if (EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, public_.data(),
                                            public_.size(), &len) != 1)
            return false;
        public_.resize(len);
        return true;
    }

    void putPublic(Writer &w) const override { w.string(public_); }

    Error finish(Reader &r, Bytes &peer_wire, SecretBytes &shared) override
    {
        size_t at = r.position();
        ByteView q;
        if (!r.string(q))
            return Error::protocol;
        peer_wire.assign(r.spanFrom(at).begin(), r.spanFrom(at).end());
        // Same length as ours: a full uncompressed point, or 32 bytes for X25519.
        if (q.size() != public_.size() || (!x25519_ && q[0] != 0x04))
            return Error::kexFailed;
        PkeyPtr peer = peerKey(q);
        if (!peer)
            return Error::kexFailed;
        PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key_.get(), nullptr));
        size_t len = 0;
        if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 ||
            EVP_PKEY_derive_set_peer_ex(ctx.get(), peer.get(), 1) != 1)
            return Error::kexFailed;
        if (EVP_PKEY_derive(ctx.get(), nullptr, &len) != 1)
            return Error::crypto;
        shared = SecretBytes(len);
        if (EVP_PKEY_derive(ctx.get(), shared.data(), &len) != 1)
            return Error::kexFailed;
        shared.resize(len);
        uint8_t any = 0;
        for (size_t i = 0; i < shared.size(); i++)
            any |= shared[i];
        return any ? Error::none : Error::kexFailed;
    }

private:
    PkeyPtr peerKey(ByteView q) const
    {
        if (x25519_)
            return PkeyPtr(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, q.data(), q.size()));
        OSSL_PARAM_BLD *bld = OSSL_PARAM_BLD_new();
        OSSL_PARAM *params = nullptr;
        EVP_PKEY *key = nullptr;
        PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
        if (bld && OSSL_PARAM_BLD_push_utf8_string(bld, OSSL_PKEY_PARAM_GROUP_NAME, group_.c_str(), 0) == 1 &&
            OSSL_PARAM_BLD_push_octet_string(bld, OSSL_PKEY_PARAM_PUB_KEY, q.data(), q.size()) == 1 &&
            (params = OSSL_PARAM_BLD_to_param(bld)) && ctx && EVP_PKEY_fromdata_init(ctx.get()) == 1)
            EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY, params);
        OSSL_PARAM_free(params);
        OSSL_PARAM_BLD_free(bld);
        return PkeyPtr(key);
    }

    std::string group_;
    bool x25519_;
    PkeyPtr key_;
    Bytes public_;
};

} // namespace

std::unique_ptr<KeyAgreement> makeCurveAgreement(const char *group)
{
    return std::make_unique<CurveAgreement>(group);
}

} // namespace ssh
