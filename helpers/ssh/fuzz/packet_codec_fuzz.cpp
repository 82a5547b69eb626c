/*
 * The binary packet protocol after NEWKEYS, for each kind of protection with fixed keys: the
 * input's first byte picks the protection and its second the case (bit 0 compression, bit 1
 * one byte flipped on the wire, bit 2 the rest fed raw instead of sealed); the rest is the
 * payloads, sealed by one codec and opened by another. Unflipped, every payload must come back.
 */
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "ssh/crypto/algorithms.h"
#include "ssh/transport/packet_codec.h"

using namespace ssh;

namespace {

struct Kind {
    const char *cipher, *mac;
};
constexpr Kind kinds[] = {
    {nullptr, nullptr},
    {"aes128-ctr", "hmac-sha2-256"},
    {"aes256-cbc", "hmac-sha1"}, // failures concealed
    {"3des-cbc", "hmac-md5"},
    {"aes128-ctr", "hmac-sha2-256-etm@openssh.com"},
    {"aes256-gcm@openssh.com", nullptr},
    {"chacha20-poly1305@openssh.com", nullptr},
};

DirectionKeys fixedKeys(const CipherAlg &c, const MacAlg *m)
{
    DirectionKeys k{SecretBytes(c.ivLen), SecretBytes(c.keyLen), SecretBytes(m ? m->keyLen : 0)};
    for (size_t i = 0; i < k.key.size(); i++)
        k.key[i] = static_cast<uint8_t>(i * 7 + 1);
    for (size_t i = 0; i < k.iv.size(); i++)
        k.iv[i] = static_cast<uint8_t>(i * 3 + 2);
    for (size_t i = 0; i < k.macKey.size(); i++)
        k.macKey[i] = static_cast<uint8_t>(i * 5 + 3);
    return k;
}

void protect(PacketCodec &sender, PacketCodec &receiver, const Kind &kind)
{
    if (!kind.cipher)
        return;
    const CipherAlg *c = findCipher(kind.cipher);
    const MacAlg *m = kind.mac ? findMac(kind.mac) : nullptr;
    if (!c)
        return;
    DirectionKeys keys = fixedKeys(*c, m);
    sender.setOutbound(makeProtection(*c, m, true, keys), true);
    receiver.setInbound(makeProtection(*c, m, false, keys), true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size < 2)
        return 0;
    const Kind &kind = kinds[bytes[0] % (sizeof kinds / sizeof kinds[0])];
    const uint8_t flags = bytes[1];
    ByteView rest(bytes + 2, size - 2);
    PacketCodec sender, receiver;
    protect(sender, receiver, kind);
    if ((flags & 1) && !(sender.setOutboundCompression(true) && receiver.setInboundCompression(true)))
        return 0;

    std::vector<SecretBytes> sent;
    Bytes wire;
    if (flags & 4) {
        wire.assign(rest.begin(), rest.end());
    } else {
        fuzz::eachString(rest, [&](ByteView payload) {
            if (!payload.empty() && sender.send(payload, wire) == Error::none)
                sent.emplace_back(payload);
        });
    }
    const bool flipped = (flags & 2) && !wire.empty();
    if (flipped)
        wire[(size_t{flags} * 131 + size) % wire.size()] ^= 0x40;
    // In two pieces, so a packet is split somewhere.
    size_t cut = wire.size() / 3;
    receiver.feed(ByteView(wire).first(cut));
    size_t got = 0;
    bool failed = false;
    auto drain = [&] {
        for (;;) {
            SecretBytes payload;
            Error err = Error::none;
            auto status = receiver.next(payload, err);
            if (status == PacketCodec::Status::needMore)
                return;
            if (status == PacketCodec::Status::failed) {
                failed = true;
                return;
            }
            if (!flipped && !(flags & 4))
                fuzz::require(
                    got < sent.size() && payload.view().size() == sent[got].size() &&
                    std::equal(payload.view().begin(), payload.view().end(), sent[got].view().begin()));
            got++;
        }
    };
    drain();
    receiver.feed(ByteView(wire).subspan(cut));
    if (!failed)
        drain();
    if (!flipped && !(flags & 4))
        fuzz::require(!failed && got == sent.size());
    return 0;
}
