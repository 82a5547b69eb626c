/*
 * HMAC through EVP_MAC: keyed once, re-initialised per packet with the same key.
 */
#include "ssh/crypto/hmac.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/params.h>

namespace ssh {

bool PacketMac::init(const MacAlg &alg, const SecretBytes &key)
{
    EVP_MAC *hmac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (!hmac)
        return false;
    ctx_.reset(EVP_MAC_CTX_new(hmac));
    EVP_MAC_free(hmac);
    if (!ctx_)
        return false;
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char *>(alg.digestName), 0),
        OSSL_PARAM_construct_end()};
    if (EVP_MAC_init(ctx_.get(), key.data(), key.size(), params) != 1)
        return false;
    alg_ = &alg;
    return true;
}

bool PacketMac::compute(uint32_t seq, std::initializer_list<ByteView> parts, std::span<uint8_t> out)
{
    uint8_t seqbuf[4] = {uint8_t(seq >> 24), uint8_t(seq >> 16), uint8_t(seq >> 8), uint8_t(seq)};
    uint8_t full[EVP_MAX_MD_SIZE];
    size_t len = 0;
    if (EVP_MAC_init(ctx_.get(), nullptr, 0, nullptr) != 1)
        return false;
    if (EVP_MAC_update(ctx_.get(), seqbuf, sizeof seqbuf) != 1)
        return false;
    for (ByteView p : parts)
        if (EVP_MAC_update(ctx_.get(), p.data(), p.size()) != 1)
            return false;
    if (EVP_MAC_final(ctx_.get(), full, &len, sizeof full) != 1 || len < out.size())
        return false;
    std::copy(full, full + out.size(), out.begin());
    OPENSSL_cleanse(full, sizeof full);
    return true;
}

} // namespace ssh
