/*
 * FrameStream: one end of the helper event channel on a connected, non-blocking stream socket
 * that it owns. poll() writes what output is pending, then reads at most 16 reads of 4,096 bytes
 * and hands each whole frame payload to the caller; send() queues complete frames and writes what
 * the socket takes now. Every buffer is wiped. Both ends wrap it: helper_event_channel.h for the
 * application, helper_channel_end.h for the helper programs.
 */
#pragma once

#include "bytes/secret_bytes.h"
#include "kit/channel/helper_frame_decoder.h"
#include "kit/channel/ssh_wire.h"

#include <cstddef>
#include <functional>

namespace kit {

class FrameStream {
public:
    static constexpr int readsPerPoll = 16;
    static constexpr std::size_t readSize = 4096;

    explicit FrameStream(int descriptor);
    ~FrameStream();
    FrameStream(FrameStream &&other) noexcept;
    FrameStream &operator=(FrameStream &&other) noexcept;
    FrameStream(const FrameStream &) = delete;
    FrameStream &operator=(const FrameStream &) = delete;

    int descriptor() const { return descriptor_; }
    bool isOpen() const { return descriptor_ >= 0; }
    std::size_t pendingOutputSize() const { return output_.size(); }

    // Does nothing once closed. End of stream closes the stream (and throws when it came inside
    // a frame); a read error closes it and throws. An error from `onFrame` propagates at once and
    // the frames after it in the same read are dropped. Throws ProfileError.
    void poll(const std::function<void(ByteView payload)> &onFrame);

    // Queues a complete frame and writes as much as the socket takes. Throws ProfileError.
    void send(ByteView frame);

    // Writes pending output until it is gone or the socket would block; what could not be written
    // stays pending. A write that sends nothing or fails throws ProfileError.
    void flush();

    // Wipes the pending output and closes the socket. The decoder is left as it is.
    void close();

private:
    int descriptor_ = -1;
    HelperFrameDecoder decoder_;
    common::SecretBytes output_;
};

} // namespace kit
