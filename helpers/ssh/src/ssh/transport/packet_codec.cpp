/*
 * Packet framing and unframing (see packet_codec.h). A CBC cipher without encrypt-then-MAC hides
 * a bad length or MAC by swallowing up to a full packet of further bytes before failing, and
 * reports either as the MAC failure, so the peer learns nothing from how soon the connection
 * ends or from the disconnect that ends it. A sequence number that comes round to 0 again ends
 * the connection: the AEAD nonces are built from it.
 */
#include "ssh/transport/packet_codec.h"

#include "ssh/base/bytes.h"
#include "ssh/crypto/openssl.h"

namespace ssh {

PacketCodec::PacketCodec() : out_(makePlainProtection()), inp_(makePlainProtection()) {}

void PacketCodec::setOutbound(std::unique_ptr<PacketProtection> p, bool reset_seq)
{
    out_ = std::move(p);
    bytesOut_ = packetsOut_ = 0;
    if (reset_seq)
        outSeq_ = 0, outWrapped_ = false;
}

void PacketCodec::setInbound(std::unique_ptr<PacketProtection> p, bool reset_seq)
{
    inp_ = std::move(p);
    bytesIn_ = packetsIn_ = 0;
    if (reset_seq)
        inSeq_ = 0, inWrapped_ = false;
}

bool PacketCodec::setOutboundCompression(bool on)
{
    compress_.reset(on ? new Compressor : nullptr);
    return !on || compress_->ok();
}

bool PacketCodec::setInboundCompression(bool on)
{
    decompress_.reset(on ? new Decompressor : nullptr);
    return !on || decompress_->ok();
}

Error PacketCodec::send(ByteView payload, Bytes &out)
{
    if (outWrapped_)
        return Error::protocol;
    SecretBytes compressed;
    if (compress_) {
        if (!compress_->compress(payload, compressed))
            return Error::crypto;
        payload = compressed.view();
    }
    if (payload.size() > maxPacket - 64)
        return Error::packetTooLarge;
    const size_t block = out_->blockSize();
    const size_t unpadded = (out_->lengthSeparate() ? 0 : 4) + 1 + payload.size();
    size_t pad = block - unpadded % block;
    if (pad < 4)
        pad += block;
    const size_t length = 1 + payload.size() + pad;

    SecretBytes packet;
    packet.reserve(4 + length + out_->tagSize());
    SecretWriter w(packet);
    w.u32(static_cast<uint32_t>(length));
    w.u8(static_cast<uint8_t>(pad));
    w.raw(payload);
    size_t pad_at = packet.size();
    packet.resize(pad_at + pad + out_->tagSize());
    randomBytes(packet.span().subspan(pad_at, pad));
    auto whole = packet.span();
    if (!out_->seal(outSeq_, whole.first(4 + length), whole.subspan(4 + length)))
        return Error::crypto;
    if (++outSeq_ == 0)
        outWrapped_ = true;
    packetsOut_++;
    bytesOut_ += packet.size();
    out.insert(out.end(), packet.data(), packet.data() + packet.size());
    return Error::none;
}

PacketCodec::Status PacketCodec::fail(Error e, Error &err)
{
    failed_ = true;
    err = e;
    return Status::failed;
}

PacketCodec::Status PacketCodec::conceal(Error e, Error &err)
{
    if (!inp_->concealFailures())
        return fail(e, err);
    discardError_ = Error::macFailure;
    discardLeft_ = maxPacket;
    return swallow(err);
}

PacketCodec::Status PacketCodec::swallow(Error &err)
{
    size_t take = std::min(discardLeft_, in_.size() - inPos_);
    discardLeft_ -= take;
    in_.clear();
    inPos_ = 0;
    return discardLeft_ == 0 ? fail(discardError_, err) : Status::needMore;
}

PacketCodec::Status PacketCodec::next(SecretBytes &payload, Error &err)
{
    if (failed_)
        return fail(discardError_ == Error::none ? Error::protocol : discardError_, err);
    if (discardError_ != Error::none)
        return swallow(err);
    if (inWrapped_)
        return fail(Error::protocol, err);
    const size_t chunk = inp_->lengthChunk();
    if (!haveLength_) {
        if (in_.size() - inPos_ < chunk)
            return Status::needMore;
        if (!inp_->peekLength(inSeq_, in_.span().subspan(inPos_, chunk), length_))
            return fail(Error::crypto, err);
        haveLength_ = true;
        const size_t block = inp_->blockSize();
        const size_t covered = length_ + (inp_->lengthSeparate() ? 0 : 4);
        if (length_ > maxPacket)
            return conceal(Error::packetTooLarge, err);
        if (length_ < 5 || covered % block != 0)
            return conceal(Error::protocol, err);
    }
    const size_t tag = inp_->tagSize();
    const size_t total = 4 + size_t{length_} + tag;
    if (in_.size() - inPos_ < total)
        return Status::needMore;

    auto whole = in_.span().subspan(inPos_);
    if (!inp_->open(inSeq_, whole.first(4 + length_), ByteView(whole.data() + 4 + length_, tag)))
        return conceal(Error::macFailure, err);
    Reader r(ByteView(whole.data() + 4, length_));
    uint8_t pad = 0;
    r.u8(pad);
    if (pad < 4 || size_t{pad} + 1 >= length_)
        return fail(Error::protocol, err);
    ByteView body;
    r.raw(length_ - 1 - pad, body);
    if (decompress_) {
        if (!decompress_->decompress(body, payload, maxPacket))
            return fail(Error::decompression, err);
        if (payload.empty())
            return fail(Error::protocol, err);
    } else {
        payload = SecretBytes(body);
    }
    inPos_ += total;
    // Compact only once the consumed part dominates, so large reads are not moved per packet.
    if (inPos_ > in_.size() / 2) {
        in_.eraseFront(inPos_);
        inPos_ = 0;
    }
    haveLength_ = false;
    if (++inSeq_ == 0)
        inWrapped_ = true;
    packetsIn_++;
    bytesIn_ += total;
    return Status::packet;
}

} // namespace ssh
