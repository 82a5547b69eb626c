/*
 * A keyed HMAC for packet MACs: MAC(key, sequence number || data...) truncated to the row's
 * tag length. Used by the classic protection (classic_protection.cpp).
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "ssh/base/bytes.h"
#include "ssh/crypto/algorithms.h"
#include "ssh/crypto/openssl.h"

namespace ssh {

class PacketMac {
public:
    // False when libcrypto refuses the key.
    bool init(const MacAlg &alg, const SecretBytes &key);
    size_t size() const { return alg_ ? alg_->outLen : 0; }
    bool compute(uint32_t seq, std::initializer_list<ByteView> parts, std::span<uint8_t> out);

private:
    const MacAlg *alg_ = nullptr;
    MacCtxPtr ctx_;
};

} // namespace ssh
