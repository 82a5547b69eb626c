/*
 * The binary packet protocol (RFC 4253 section 6): frames payloads into padded, protected packets
 * with sequence numbers, and recovers payloads from the byte stream with every length checked
 * against the packet limit. Socket-free: bytes in, payloads out. The keying transport
 * (transport.cpp) installs protections and compression at NEWKEYS.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "ssh/base/bytes.h"
#include "ssh/base/error.h"
#include "ssh/crypto/compression.h"
#include "ssh/crypto/protection.h"

namespace ssh {

// The largest packet_length accepted or sent, and the largest payload after decompression.
inline constexpr size_t maxPacket = 256 * 1024;

class PacketCodec {
public:
    PacketCodec();

    // Frames one payload and appends the wire bytes to out.
    Error send(ByteView payload, Bytes &out);
    void feed(ByteView bytes) { in_.append(bytes); }
    // Received bytes not yet taken as packets.
    size_t buffered() const { return in_.size() - inPos_; }

    enum class Status { needMore, packet, failed };
    // Decodes the next complete packet into payload; on Failed, err says why.
    Status next(SecretBytes &payload, Error &err);
    // Sequence number of the packet next() returned last.
    uint32_t lastInboundSeq() const { return inSeq_ - 1; }
    uint32_t nextOutboundSeq() const { return outSeq_; }
    // An error that is being concealed until a full packet's worth of bytes has arrived.
    Error concealedError() const { return discardError_; }

    void setOutbound(std::unique_ptr<PacketProtection> p, bool reset_seq);
    void setInbound(std::unique_ptr<PacketProtection> p, bool reset_seq);
    // Starts a fresh zlib stream for a direction (or stops compressing it).
    bool setOutboundCompression(bool on);
    bool setInboundCompression(bool on);
    bool outboundCompressed() const { return compress_ != nullptr; }

    // Bytes and packets sent and received under the current keys, for the re-exchange limits.
    uint64_t bytesOut() const { return bytesOut_; }
    uint64_t bytesIn() const { return bytesIn_; }
    uint64_t packetsOut() const { return packetsOut_; }
    uint64_t packetsIn() const { return packetsIn_; }

private:
    Status fail(Error e, Error &err);
    Status conceal(Error e, Error &err);
    Status swallow(Error &err);

    std::unique_ptr<PacketProtection> out_, inp_;
    std::unique_ptr<Compressor> compress_;
    std::unique_ptr<Decompressor> decompress_;
    uint32_t outSeq_ = 0, inSeq_ = 0;
    bool outWrapped_ = false, inWrapped_ = false; // a sequence number came round to 0 again
    uint64_t bytesOut_ = 0, bytesIn_ = 0;
    uint64_t packetsOut_ = 0, packetsIn_ = 0;

    SecretBytes in_; // received bytes; the current packet is decrypted in place
    size_t inPos_ = 0; // start of the first unread packet in in_
    bool haveLength_ = false;
    uint32_t length_ = 0;
    size_t discardLeft_ = 0; // bytes still to swallow before a concealed error is reported
    Error discardError_ = Error::none;
    bool failed_ = false;
};

} // namespace ssh
