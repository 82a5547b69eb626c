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
    bytes_out_ = packets_out_ = 0;
    if (reset_seq)
        out_seq_ = 0, out_wrapped_ = false;
}

void PacketCodec::setInbound(std::unique_ptr<PacketProtection> p, bool reset_seq)
{
    inp_ = std::move(p);
    bytes_in_ = packets_in_ = 0;
    if (reset_seq)
        in_seq_ = 0, in_wrapped_ = false;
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
    if (out_wrapped_)
        return Error::Protocol;
    SecretBytes compressed;
    if (compress_) {
        if (!compress_->compress(payload, compressed))
            return Error::Crypto;
        payload = compressed.view();
    }
    if (payload.size() > kMaxPacket - 64)
        return Error::PacketTooLarge;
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
    if (!out_->seal(out_seq_, whole.first(4 + length), whole.subspan(4 + length)))
        return Error::Crypto;
    if (++out_seq_ == 0)
        out_wrapped_ = true;
    packets_out_++;
    bytes_out_ += packet.size();
    out.insert(out.end(), packet.data(), packet.data() + packet.size());
    return Error::None;
}

PacketCodec::Status PacketCodec::fail(Error e, Error &err)
{
    failed_ = true;
    err = e;
    return Status::Failed;
}

PacketCodec::Status PacketCodec::conceal(Error e, Error &err)
{
    if (!inp_->concealFailures())
        return fail(e, err);
    discard_error_ = Error::MacFailure;
    discard_left_ = kMaxPacket;
    return swallow(err);
}

PacketCodec::Status PacketCodec::swallow(Error &err)
{
    size_t take = std::min(discard_left_, in_.size() - in_pos_);
    discard_left_ -= take;
    in_.clear();
    in_pos_ = 0;
    return discard_left_ == 0 ? fail(discard_error_, err) : Status::NeedMore;
}

PacketCodec::Status PacketCodec::next(SecretBytes &payload, Error &err)
{
    if (failed_)
        return fail(discard_error_ == Error::None ? Error::Protocol : discard_error_, err);
    if (discard_error_ != Error::None)
        return swallow(err);
    if (in_wrapped_)
        return fail(Error::Protocol, err);
    const size_t chunk = inp_->lengthChunk();
    if (!have_length_) {
        if (in_.size() - in_pos_ < chunk)
            return Status::NeedMore;
        if (!inp_->peekLength(in_seq_, in_.span().subspan(in_pos_, chunk), length_))
            return fail(Error::Crypto, err);
        have_length_ = true;
        const size_t block = inp_->blockSize();
        const size_t covered = length_ + (inp_->lengthSeparate() ? 0 : 4);
        if (length_ > kMaxPacket)
            return conceal(Error::PacketTooLarge, err);
        if (length_ < 5 || covered % block != 0)
            return conceal(Error::Protocol, err);
    }
    const size_t tag = inp_->tagSize();
    const size_t total = 4 + size_t{length_} + tag;
    if (in_.size() - in_pos_ < total)
        return Status::NeedMore;

    auto whole = in_.span().subspan(in_pos_);
    if (!inp_->open(in_seq_, whole.first(4 + length_), ByteView(whole.data() + 4 + length_, tag)))
        return conceal(Error::MacFailure, err);
    Reader r(ByteView(whole.data() + 4, length_));
    uint8_t pad = 0;
    r.u8(pad);
    if (pad < 4 || size_t{pad} + 1 >= length_)
        return fail(Error::Protocol, err);
    ByteView body;
    r.raw(length_ - 1 - pad, body);
    if (decompress_) {
        if (!decompress_->decompress(body, payload, kMaxPacket))
            return fail(Error::Decompression, err);
        if (payload.empty())
            return fail(Error::Protocol, err);
    } else {
        payload = SecretBytes(body);
    }
    in_pos_ += total;
    // Compact only once the consumed part dominates, so large reads are not moved per packet.
    if (in_pos_ > in_.size() / 2) {
        in_.eraseFront(in_pos_);
        in_pos_ = 0;
    }
    have_length_ = false;
    if (++in_seq_ == 0)
        in_wrapped_ = true;
    packets_in_++;
    bytes_in_ += total;
    return Status::Packet;
}

} // namespace ssh
