/*
 * The classic protection: an EVP block or stream cipher (CTR, CBC, RC4) with a separate HMAC,
 * MAC-then-encrypt or encrypt-then-MAC (RFC 4253 section 6; the -etm@openssh.com forms). With no
 * cipher and no MAC it is the plain protection used before the first NEWKEYS.
 */
#include <algorithm>

#include "ssh/base/bytes.h"
#include "ssh/crypto/hmac.h"
#include "ssh/crypto/protection.h"

namespace ssh {
namespace {

class ClassicProtection final : public PacketProtection {
public:
    bool init(const CipherAlg *cipher, const MacAlg *mac, bool encrypt, const DirectionKeys &keys)
    {
        cipher_ = cipher;
        etm_ = mac && mac->etm;
        if (mac && !mac_.init(*mac, keys.macKey))
            return false;
        if (!cipher)
            return true;
        ctx_.reset(EVP_CIPHER_CTX_new());
        const EVP_CIPHER *evp = fetchCipher(cipher->evpName);
        if (!ctx_ || !evp)
            return false;
        if (EVP_CipherInit_ex(ctx_.get(), evp, nullptr, nullptr, nullptr, encrypt ? 1 : 0) != 1 ||
            EVP_CIPHER_CTX_set_key_length(ctx_.get(), static_cast<int>(cipher->keyLen)) != 1 ||
            EVP_CIPHER_CTX_set_padding(ctx_.get(), 0) != 1 ||
            EVP_CipherInit_ex(ctx_.get(), nullptr, nullptr, keys.key.data(),
                              keys.iv.empty() ? nullptr : keys.iv.data(), -1) != 1)
            return false;
        // The discarded keystream is the same in both directions, so "encrypting" zeros drops it.
        SecretBytes skip(cipher->discard);
        return skip.empty() || crypt(skip.span());
    }

    size_t blockSize() const override { return cipher_ ? cipher_->blockSize : 8; }
    bool lengthSeparate() const override { return etm_; }
    size_t lengthChunk() const override { return etm_ ? 4 : blockSize(); }
    size_t tagSize() const override { return mac_.size(); }
    bool concealFailures() const override { return cipher_ && cipher_->cbc && !etm_; }

    bool seal(uint32_t seq, std::span<uint8_t> packet, std::span<uint8_t> tag) override
    {
        if (etm_)
            return crypt(packet.subspan(4)) && mac_.compute(seq, {packet}, tag);
        if (!tag.empty() && !mac_.compute(seq, {packet}, tag))
            return false;
        return crypt(packet);
    }

    bool peekLength(uint32_t, std::span<uint8_t> head, uint32_t &length) override
    {
        if (!etm_ && !crypt(head))
            return false;
        Reader r(head);
        return r.u32(length);
    }

    bool open(uint32_t seq, std::span<uint8_t> packet, ByteView tag) override
    {
        uint8_t expect[EVP_MAX_MD_SIZE];
        std::span<uint8_t> mine(expect, tag.size());
        if (etm_) {
            if (!mac_.compute(seq, {packet}, mine) || !equalConstantTime(mine, tag))
                return false;
            return crypt(packet.subspan(4));
        }
        if (!crypt(packet.subspan(lengthChunk())))
            return false;
        return tag.empty() || (mac_.compute(seq, {packet}, mine) && equalConstantTime(mine, tag));
    }

private:
    bool crypt(std::span<uint8_t> data)
    {
        if (!cipher_ || data.empty())
            return true;
        int outl = 0;
        return EVP_CipherUpdate(ctx_.get(), data.data(), &outl, data.data(), static_cast<int>(data.size())) ==
                   1 &&
               static_cast<size_t>(outl) == data.size();
    }

    const CipherAlg *cipher_ = nullptr;
    bool etm_ = false;
    PacketMac mac_;
    CipherCtxPtr ctx_;
};

} // namespace

std::unique_ptr<PacketProtection> makePlainProtection()
{
    auto p = std::make_unique<ClassicProtection>();
    p->init(nullptr, nullptr, true, DirectionKeys{});
    return p;
}

std::unique_ptr<PacketProtection> makeClassicProtection(const CipherAlg &cipher, const MacAlg *mac,
                                                        bool encrypt, const DirectionKeys &keys)
{
    auto p = std::make_unique<ClassicProtection>();
    if (!p->init(&cipher, mac, encrypt, keys))
        return nullptr;
    return p;
}

} // namespace ssh
