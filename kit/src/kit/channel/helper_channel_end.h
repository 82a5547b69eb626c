/*
 * HelperChannelEnd: the helper program's end of the event channel, the descriptor named by
 * TIDEWELL_EVENT_FD. It sends HelperMessage frames (helper_message.h), queuing what the socket
 * does not take at once up to a ceiling, and reads the application's replies and requests as
 * ApplicationMessage (application_message.h). Driven from the helper's poll loop. Whoever sends
 * keeps well below the ceiling (the helper stops making event lines while many wait), so it is
 * met only by a fault; a frame it refuses is left out whole and the channel stays open.
 */
#pragma once

#include "kit/channel/application_message.h"
#include "kit/channel/frame_stream.h"
#include "kit/channel/helper_message.h"

#include <cstddef>
#include <vector>

namespace kit {

class HelperChannelEnd {
public:
    static constexpr std::size_t maximumPendingOutput = 16 * 1024 * 1024;

    // Takes ownership of the descriptor and makes it non-blocking.
    explicit HelperChannelEnd(int descriptor);

    int descriptor() const { return stream_.descriptor(); }
    bool isOpen() const { return stream_.isOpen(); }
    // True while queued frames wait for the socket: the poll loop then also waits for POLLOUT.
    bool hasPendingOutput() const { return stream_.pendingOutputSize() > 0; }
    // The bytes of queued frames the socket has not taken yet.
    std::size_t pendingOutputSize() const { return stream_.pendingOutputSize(); }

    // Writes queued frames, then reads and decodes what the application sent. Throws ProfileError.
    std::vector<ApplicationMessage> poll();

    // Queues the message's frame and writes what the socket takes now. Refused once closed, and
    // with the buffer-limit sentence when the queue would pass maximumPendingOutput, the queue
    // then left as it was. Throws ProfileError; a socket that fails closes the end first.
    void send(const HelperMessage &message);
    void flush() { stream_.flush(); }

    void close() { stream_.close(); }

private:
    FrameStream stream_;
};

} // namespace kit
