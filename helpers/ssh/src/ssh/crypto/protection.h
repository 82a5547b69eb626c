/*
 * PacketProtection: one direction's encryption and integrity for the binary packet protocol,
 * built from a cipher row and (for non-AEAD ciphers) a MAC row. The packet codec
 * (transport/packet_codec.cpp) frames packets and calls these to seal and open them in place.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "ssh/base/bytes.h"
#include "ssh/crypto/algorithms.h"

namespace ssh {

class PacketProtection {
public:
    virtual ~PacketProtection() = default;
    // Padding granularity.
    virtual size_t blockSize() const = 0;
    // True when the length field is left out of padding and encryption of the body (EtM, AEAD).
    virtual bool lengthSeparate() const = 0;
    // Bytes that must arrive before the length can be read.
    virtual size_t lengthChunk() const = 0;
    virtual size_t tagSize() const = 0;
    // A failed length or MAC waits for a full packet's worth of bytes before the error.
    virtual bool concealFailures() const { return false; }

    // packet is the length field followed by the rest; encrypted in place, tag written out.
    virtual bool seal(uint32_t seq, std::span<uint8_t> packet, std::span<uint8_t> tag) = 0;
    // Reads the packet length from the first lengthChunk() bytes (may decrypt them in place).
    virtual bool peekLength(uint32_t seq, std::span<uint8_t> head, uint32_t &length) = 0;
    // Authenticates and decrypts the whole packet in place; false means the MAC or tag failed.
    virtual bool open(uint32_t seq, std::span<uint8_t> packet, ByteView tag) = 0;
};

struct DirectionKeys {
    SecretBytes iv, key, macKey;
};

// The protection before the first NEWKEYS: no encryption, no MAC.
std::unique_ptr<PacketProtection> makePlainProtection();
// Null when libcrypto refuses the keys (which cannot happen for keys of the right sizes).
std::unique_ptr<PacketProtection> makeProtection(const CipherAlg &cipher, const MacAlg *mac, bool encrypt,
                                                 const DirectionKeys &keys);

} // namespace ssh
