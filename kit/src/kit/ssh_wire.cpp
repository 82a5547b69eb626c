/*
 * The checked reader and the writer of ssh_wire.h.
 */
#include "kit/ssh_wire.h"

#include "kit/helper_channel_sentences.h"
#include "kit/profile_error.h"
#include "kit/unicode_text.h"

#include <algorithm>
#include <cstdint>

namespace kit {

namespace {

[[noreturn]] void invalid()
{
    throw ProfileError(helper_channel_sentences::invalidStructured);
}

} // namespace

std::uint32_t readBigEndianWord(ByteView b)
{
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}

void checkRequestHead(ByteView payload, std::uint8_t messageClass, std::uint8_t type,
                      std::uint8_t otherType, std::size_t fixedSize, const char *wrongSentence)
{
    if (payload.size() < 1)
        invalid();
    if (payload[0] != messageClass)
        throw ProfileError(wrongSentence);
    if (payload.size() < 2)
        invalid();
    if (payload[1] != type && payload[1] != otherType)
        throw ProfileError(wrongSentence);
    if (payload.size() < fixedSize)
        invalid();
}

SSHWireReader::SSHWireReader(ByteView payload) : payload_(payload)
{
    if (payload.size() > maximumHelperPayload)
        invalid();
}

std::uint8_t SSHWireReader::byte()
{
    if (remaining() < 1)
        invalid();
    return payload_[position_++];
}

std::uint32_t SSHWireReader::word()
{
    if (remaining() < 4)
        invalid();
    auto value = readBigEndianWord(payload_.subspan(position_, 4));
    position_ += 4;
    return value;
}

ByteView SSHWireReader::stringBytes(std::size_t maximum)
{
    std::size_t count = word();
    if (count > maximum || count > remaining())
        invalid();
    auto text = payload_.subspan(position_, count);
    std::string_view view(reinterpret_cast<const char *>(text.data()), text.size());
    if (!text::isWellFormedUtf8(view))
        invalid();
    position_ += count;
    return text;
}

std::string SSHWireReader::string(std::size_t maximum)
{
    auto text = stringBytes(maximum);
    return {reinterpret_cast<const char *>(text.data()), text.size()};
}

SSHWireWriter::SSHWireWriter() : frame_(helperFrameHeaderSize, 0) {}

SSHWireWriter &SSHWireWriter::byte(std::uint8_t value)
{
    frame_.push_back(value);
    return *this;
}

SSHWireWriter &SSHWireWriter::word(std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        frame_.push_back(static_cast<std::uint8_t>(value >> shift));
    return *this;
}

SSHWireWriter &SSHWireWriter::raw(ByteView bytes)
{
    frame_.insert(frame_.end(), bytes.begin(), bytes.end());
    return *this;
}

SSHWireWriter &SSHWireWriter::string(std::string_view utf8)
{
    // A longer count could not fit a payload; frame() refuses it.
    word(static_cast<std::uint32_t>(std::min<std::size_t>(utf8.size(), UINT32_MAX)));
    return raw({reinterpret_cast<const std::uint8_t *>(utf8.data()), utf8.size()});
}

WipedBytes SSHWireWriter::frame()
{
    std::size_t size = payloadSize();
    if (size > maximumHelperPayload)
        throw ProfileError(helper_channel_sentences::messageTooLarge);
    for (std::size_t i = 0; i < helperFrameHeaderSize; ++i)
        frame_[i] = static_cast<std::uint8_t>(size >> (8 * (helperFrameHeaderSize - 1 - i)));
    return std::move(frame_);
}

} // namespace kit
