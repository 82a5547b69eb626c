/*
 * The wire values of the helper event channel: big-endian bytes and 32-bit words, and strings as
 * a 32-bit byte count followed by UTF-8. SSHWireReader reads one frame payload with every length
 * checked against what remains; SSHWireWriter builds a payload and returns it as a whole frame
 * (length prefix included). The request, reply and message records are written with these alone.
 * Both are the shared checked reader and writer (bytes/wire_*.h) with the channel's own rules:
 * a refusal throws, strings are UTF-8, and a frame is bounded.
 */
#pragma once

#include "bytes/secret_bytes.h"
#include "bytes/wire_reader.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kit {

using common::ByteView;

// The largest frame payload; a frame is a 4-byte length and 1 to this many bytes.
inline constexpr std::size_t maximumHelperPayload = 32768;
inline constexpr std::size_t helperFrameHeaderSize = 4;

std::uint32_t readBigEndianWord(ByteView fourBytes);

// The opening checks of a request: byte 0 is `messageClass`, byte 1 `type` or `otherType`, and
// the payload holds at least `fixedSize` bytes. A missing byte throws the structured-request
// sentence, a wrong one `wrongSentence`.
void checkRequestHead(ByteView payload, std::uint8_t messageClass, std::uint8_t type, std::uint8_t otherType,
                      std::size_t fixedSize, const char *wrongSentence);

// Reads a payload from its start. Every failure, including a payload over maximumHelperPayload,
// throws the structured-request sentence. It views the payload, which must outlive it.
class SSHWireReader {
public:
    explicit SSHWireReader(ByteView payload);

    std::uint8_t byte();
    std::uint32_t word();
    // A count of at most `maximum` bytes that must all remain and be well-formed UTF-8.
    std::string string(std::size_t maximum);
    // The same without copying: the text stays in the payload (for answers, which are secret).
    ByteView stringBytes(std::size_t maximum);

    std::size_t position() const { return reader_.position(); }
    std::size_t remaining() const { return reader_.remaining(); }
    bool atEnd() const { return reader_.done(); }

private:
    common::Reader reader_;
};

// Builds one frame: the payload is written after a 4-byte space that frame() fills with its size.
class SSHWireWriter {
public:
    SSHWireWriter();

    SSHWireWriter &byte(std::uint8_t value);
    SSHWireWriter &word(std::uint32_t value);
    SSHWireWriter &string(std::string_view utf8);
    SSHWireWriter &raw(ByteView bytes);

    std::size_t payloadSize() const { return frame_.size() - helperFrameHeaderSize; }
    // The whole frame, which leaves the writer empty; a payload over maximumHelperPayload throws
    // the message-too-large sentence.
    common::SecretBytes frame();

private:
    common::SecretBytes frame_;
};

} // namespace kit
