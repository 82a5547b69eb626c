/*
 * The checked reader and the writer of ssh_wire.h.
 */
#include "kit/channel/ssh_wire.h"

#include "bytes/wire_writer.h"
#include "kit/channel/helper_channel_sentences.h"
#include "kit/base/profile_error.h"
#include "kit/text/unicode_text.h"

#include <algorithm>
#include <cstdint>

namespace kit {

namespace {

[[noreturn]] void invalid() { throw ProfileError(helper_channel_sentences::invalidStructured); }

} // namespace

std::uint32_t readBigEndianWord(ByteView b)
{
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}

void checkRequestHead(ByteView payload, std::uint8_t messageClass, std::uint8_t type, std::uint8_t otherType,
                      std::size_t fixedSize, const char *wrongSentence)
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

SSHWireReader::SSHWireReader(ByteView payload) : reader_(payload)
{
    if (payload.size() > maximumHelperPayload)
        invalid();
}

std::uint8_t SSHWireReader::byte()
{
    std::uint8_t value;
    if (!reader_.u8(value))
        invalid();
    return value;
}

std::uint32_t SSHWireReader::word()
{
    std::uint32_t value;
    if (!reader_.u32(value))
        invalid();
    return value;
}

ByteView SSHWireReader::stringBytes(std::size_t maximum)
{
    ByteView text;
    if (!reader_.string(text, maximum) || !text::isWellFormedUtf8(common::asText(text)))
        invalid();
    return text;
}

std::string SSHWireReader::string(std::size_t maximum)
{
    return std::string(common::asText(stringBytes(maximum)));
}

SSHWireWriter::SSHWireWriter() : frame_(helperFrameHeaderSize) {}

SSHWireWriter &SSHWireWriter::byte(std::uint8_t value)
{
    common::SecretWriter(frame_).u8(value);
    return *this;
}

SSHWireWriter &SSHWireWriter::word(std::uint32_t value)
{
    common::SecretWriter(frame_).u32(value);
    return *this;
}

SSHWireWriter &SSHWireWriter::raw(ByteView bytes)
{
    common::SecretWriter(frame_).raw(bytes);
    return *this;
}

SSHWireWriter &SSHWireWriter::string(std::string_view utf8)
{
    // A longer count could not fit a payload; frame() refuses it.
    word(static_cast<std::uint32_t>(std::min<std::size_t>(utf8.size(), UINT32_MAX)));
    return raw(common::asBytes(utf8));
}

common::SecretBytes SSHWireWriter::frame()
{
    std::size_t size = payloadSize();
    if (size > maximumHelperPayload)
        throw ProfileError(helper_channel_sentences::messageTooLarge);
    for (std::size_t i = 0; i < helperFrameHeaderSize; ++i)
        frame_[i] = static_cast<std::uint8_t>(size >> (8 * (helperFrameHeaderSize - 1 - i)));
    return std::move(frame_);
}

} // namespace kit
