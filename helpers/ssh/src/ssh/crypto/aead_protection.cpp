/*
 * The AEAD protections: AES-GCM with the length as associated data and a per-packet invocation
 * counter (RFC 5647 as used by aes*-gcm@openssh.com), and chacha20-poly1305@openssh.com (a
 * header key encrypts the length, the main key the body, Poly1305 over both keyed from the main
 * stream's first block). Also the factory that picks a protection for a cipher row.
 */
#include <openssl/core_names.h>

#include "ssh/base/bytes.h"
#include "ssh/crypto/openssl.h"
#include "ssh/crypto/protection.h"

namespace ssh {

std::unique_ptr<PacketProtection> makeClassicProtection(const CipherAlg &cipher, const MacAlg *mac,
                                                        bool encrypt, const DirectionKeys &keys);

namespace {

constexpr size_t aeadTag = 16;

class GcmProtection final : public PacketProtection {
public:
    bool init(const CipherAlg &cipher, bool encrypt, const DirectionKeys &keys)
    {
        encrypt_ = encrypt;
        iv_ = keys.iv;
        ctx_.reset(EVP_CIPHER_CTX_new());
        const EVP_CIPHER *evp = fetchCipher(cipher.evpName);
        return ctx_ && evp && iv_.size() == 12 &&
               EVP_CipherInit_ex(ctx_.get(), evp, nullptr, keys.key.data(), nullptr, encrypt ? 1 : 0) == 1;
    }
    size_t blockSize() const override { return 16; }
    bool lengthSeparate() const override { return true; }
    size_t lengthChunk() const override { return 4; }
    size_t tagSize() const override { return aeadTag; }

    bool seal(uint32_t, std::span<uint8_t> packet, std::span<uint8_t> tag) override
    {
        return run(packet) && EVP_CIPHER_CTX_ctrl(ctx_.get(), EVP_CTRL_GCM_GET_TAG, aeadTag, tag.data()) == 1;
    }
    bool peekLength(uint32_t, std::span<uint8_t> head, uint32_t &length) override
    {
        Reader r(head);
        return r.u32(length);
    }
    bool open(uint32_t, std::span<uint8_t> packet, ByteView tag) override
    {
        if (tag.size() != aeadTag)
            return false;
        uint8_t t[aeadTag];
        std::copy(tag.begin(), tag.end(), t);
        return EVP_CipherInit_ex(ctx_.get(), nullptr, nullptr, nullptr, iv_.data(), -1) == 1 &&
               EVP_CIPHER_CTX_ctrl(ctx_.get(), EVP_CTRL_GCM_SET_TAG, aeadTag, t) == 1 &&
               run(packet, /*iv_set=*/true);
    }

private:
    // Associated data is the length; the rest is encrypted; then the invocation counter advances.
    bool run(std::span<uint8_t> packet, bool iv_set = false)
    {
        int outl = 0;
        uint8_t final_block[16];
        bool ok = (iv_set || EVP_CipherInit_ex(ctx_.get(), nullptr, nullptr, nullptr, iv_.data(), -1) == 1) &&
                  EVP_CipherUpdate(ctx_.get(), nullptr, &outl, packet.data(), 4) == 1 &&
                  EVP_CipherUpdate(ctx_.get(), packet.data() + 4, &outl, packet.data() + 4,
                                   static_cast<int>(packet.size() - 4)) == 1 &&
                  EVP_CipherFinal_ex(ctx_.get(), final_block, &outl) == 1;
        for (size_t i = 11; i >= 4; i--)
            if (++iv_[i] != 0)
                break;
        return ok;
    }

    bool encrypt_ = false;
    SecretBytes iv_;
    CipherCtxPtr ctx_;
};

class ChachaPolyProtection final : public PacketProtection {
public:
    bool init(const DirectionKeys &keys)
    {
        if (keys.key.size() != 64)
            return false;
        const EVP_CIPHER *evp = fetchCipher("ChaCha20");
        main_.reset(EVP_CIPHER_CTX_new());
        header_.reset(EVP_CIPHER_CTX_new());
        return evp && main_ && header_ &&
               EVP_CipherInit_ex(main_.get(), evp, nullptr, keys.key.data(), nullptr, 1) == 1 &&
               EVP_CipherInit_ex(header_.get(), evp, nullptr, keys.key.data() + 32, nullptr, 1) == 1;
    }
    size_t blockSize() const override { return 8; }
    bool lengthSeparate() const override { return true; }
    size_t lengthChunk() const override { return 4; }
    size_t tagSize() const override { return aeadTag; }

    bool seal(uint32_t seq, std::span<uint8_t> packet, std::span<uint8_t> tag) override
    {
        SecretBytes poly_key;
        return stream(header_.get(), seq, 0, packet.first(4)) && makePolyKey(seq, poly_key) &&
               stream(main_.get(), seq, 1, packet.subspan(4)) && poly(poly_key, packet, tag);
    }
    bool peekLength(uint32_t seq, std::span<uint8_t> head, uint32_t &length) override
    {
        uint8_t clear[4];
        std::copy(head.begin(), head.begin() + 4, clear);
        if (!stream(header_.get(), seq, 0, clear))
            return false;
        Reader r(ByteView(clear, 4));
        return r.u32(length);
    }
    bool open(uint32_t seq, std::span<uint8_t> packet, ByteView tag) override
    {
        SecretBytes poly_key;
        uint8_t expect[aeadTag];
        if (!makePolyKey(seq, poly_key) || !poly(poly_key, packet, expect) ||
            !equalConstantTime(ByteView(expect, aeadTag), tag))
            return false;
        // The length is decrypted too, so the codec sees plaintext in the whole packet.
        return stream(header_.get(), seq, 0, packet.first(4)) &&
               stream(main_.get(), seq, 1, packet.subspan(4));
    }

private:
    // OpenSSL's 16-byte ChaCha20 IV: 32-bit little-endian block counter, then a 96-bit nonce whose
    // first word continues the counter (zero) and whose last 8 bytes are the sequence number.
    static bool stream(EVP_CIPHER_CTX *ctx, uint32_t seq, uint32_t counter, std::span<uint8_t> data)
    {
        uint8_t iv[16] = {uint8_t(counter),
                          uint8_t(counter >> 8),
                          uint8_t(counter >> 16),
                          uint8_t(counter >> 24),
                          0,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0,
                          uint8_t(seq >> 24),
                          uint8_t(seq >> 16),
                          uint8_t(seq >> 8),
                          uint8_t(seq)};
        int outl = 0;
        return EVP_CipherInit_ex(ctx, nullptr, nullptr, nullptr, iv, -1) == 1 &&
               EVP_CipherUpdate(ctx, data.data(), &outl, data.data(), static_cast<int>(data.size())) == 1;
    }
    bool makePolyKey(uint32_t seq, SecretBytes &key)
    {
        key = SecretBytes(32);
        return stream(main_.get(), seq, 0, key.span());
    }
    static bool poly(const SecretBytes &key, ByteView data, std::span<uint8_t> tag)
    {
        size_t outl = 0;
        return EVP_Q_mac(nullptr, "POLY1305", nullptr, nullptr, nullptr, key.data(), key.size(), data.data(),
                         data.size(), tag.data(), aeadTag, &outl) != nullptr &&
               outl == aeadTag;
    }

    CipherCtxPtr main_, header_;
};

} // namespace

std::unique_ptr<PacketProtection> makeProtection(const CipherAlg &cipher, const MacAlg *mac, bool encrypt,
                                                 const DirectionKeys &keys)
{
    switch (cipher.kind) {
    case CipherKind::gcm: {
        auto p = std::make_unique<GcmProtection>();
        if (!p->init(cipher, encrypt, keys))
            return nullptr;
        return p;
    }
    case CipherKind::chachaPoly: {
        auto p = std::make_unique<ChachaPolyProtection>();
        if (!p->init(keys))
            return nullptr;
        return p;
    }
    case CipherKind::classic: break;
    }
    return makeClassicProtection(cipher, mac, encrypt, keys);
}

} // namespace ssh
