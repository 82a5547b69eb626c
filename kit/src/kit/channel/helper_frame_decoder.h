/*
 * HelperFrameDecoder: splits the event channel's byte stream into frame payloads (a 32-bit
 * big-endian length of 1-32,768, then that many bytes) and holds at most 65,536 bytes not yet
 * returned. Its buffer may hold answers, so it is a common::SecretBytes. Used by frame_stream.h.
 */
#pragma once

#include "bytes/secret_bytes.h"
#include "kit/channel/ssh_wire.h"

#include <cstddef>
#include <vector>

namespace kit {

class HelperFrameDecoder {
public:
    static constexpr std::size_t maximumBuffered = 65536;

    // Adds the bytes and returns every payload now complete, oldest first. Refuses bytes that
    // would pass maximumBuffered without taking any of them; a bad length stays at the front of
    // the buffer and the frames split before it in this call are dropped. Throws ProfileError.
    std::vector<common::SecretBytes> append(ByteView data);

    // At end of stream: throws ProfileError when part of a frame is left.
    void finish() const;

    std::size_t bufferedSize() const { return buffer_.size(); }

private:
    common::SecretBytes buffer_;
};

} // namespace kit
