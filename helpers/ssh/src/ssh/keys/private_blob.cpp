/*
 * Private blobs (see private_blob.h): the private values read out of libcrypto's key
 * parameters and written in SSH wire form, and read back through key_pairs.cpp. A key rebuilt
 * from blobs must pass libcrypto's pair-wise check (n = pq and matching exponents for RSA, the
 * point from the scalar for ECDSA) and give back the public blob it was read with.
 */
#include "ssh/keys/private_blob.h"

#include <openssl/core_names.h>

#include <array>

#include "ssh/base/bytes.h"
#include "ssh/keys/key_pairs.h"

namespace ssh {
namespace {

enum class Form : uint8_t { none, rsa, ecdsa, eddsa };

Form formOf(std::string_view key_type)
{
    static constexpr std::array<std::pair<std::string_view, Form>, 6> forms{{
        {"ssh-ed25519", Form::eddsa},
        {"ssh-ed448", Form::eddsa},
        {"ssh-rsa", Form::rsa},
        {"ecdsa-sha2-nistp256", Form::ecdsa},
        {"ecdsa-sha2-nistp384", Form::ecdsa},
        {"ecdsa-sha2-nistp521", Form::ecdsa},
    }};
    for (const auto &[type, form] : forms)
        if (type == key_type)
            return form;
    return Form::none;
}

PkeyPtr pairFrom(Form form, std::string_view type, Reader &pub, Reader &priv)
{
    switch (form) {
    case Form::rsa: {
        RsaNumbers v;
        if (!pub.mpint(v.e) || !pub.mpint(v.n) || !priv.mpint(v.d) || !priv.mpint(v.p) || !priv.mpint(v.q) ||
            !priv.mpint(v.iqmp))
            return nullptr;
        return rsaKeyPair(v);
    }
    case Form::ecdsa: {
        std::string_view curve;
        ByteView point, scalar;
        if (!pub.text(curve, kMaxNameLength) || !pub.string(point) || !priv.mpint(scalar))
            return nullptr;
        return ecdsaKeyPair(type, point, scalar);
    }
    case Form::eddsa: {
        ByteView point, raw;
        if (!pub.string(point) || !priv.string(raw))
            return nullptr;
        return eddsaKeyPair(type, raw);
    }
    case Form::none: break;
    }
    return nullptr;
}

bool pairWiseConsistent(EVP_PKEY *pkey)
{
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, pkey, nullptr));
    return ctx && EVP_PKEY_pairwise_check(ctx.get()) == 1;
}

} // namespace

bool hasPrivateBlobForm(std::string_view key_type) { return formOf(key_type) != Form::none; }

std::optional<SecretBytes> privateBlobOf(const PrivateKey &key)
{
    SecretBytes blob;
    SecretWriter w(blob);
    const EVP_PKEY *pkey = key.pkey();
    switch (formOf(key.type())) {
    case Form::rsa:
        for (const char *param : {OSSL_PKEY_PARAM_RSA_D, OSSL_PKEY_PARAM_RSA_FACTOR1,
                                  OSSL_PKEY_PARAM_RSA_FACTOR2, OSSL_PKEY_PARAM_RSA_COEFFICIENT1})
            if (!writeKeyNumber(w, pkey, param))
                return std::nullopt;
        return blob;
    case Form::ecdsa:
        if (!writeKeyNumber(w, pkey, OSSL_PKEY_PARAM_PRIV_KEY))
            return std::nullopt;
        return blob;
    case Form::eddsa: {
        SecretBytes raw(57);
        size_t len = raw.size();
        if (EVP_PKEY_get_raw_private_key(pkey, raw.data(), &len) != 1)
            return std::nullopt;
        raw.resize(len);
        w.string(raw.view());
        return blob;
    }
    case Form::none: break;
    }
    return std::nullopt;
}

std::optional<PrivateKey> keyFromBlobs(ByteView public_blob, ByteView private_blob)
{
    Reader pub(public_blob), priv(private_blob);
    std::string type;
    if (!pub.name(type))
        return std::nullopt;
    PkeyPtr pkey = pairFrom(formOf(type), type, pub, priv);
    if (!pkey || !pub.done() || !priv.done() || !pairWiseConsistent(pkey.get()))
        return std::nullopt;
    auto key = PrivateKey::fromPkey(std::move(pkey));
    if (!key || key->publicBlob() != Bytes(public_blob.begin(), public_blob.end()))
        return std::nullopt;
    return key;
}

} // namespace ssh
