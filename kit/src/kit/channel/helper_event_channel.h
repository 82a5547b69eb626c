/*
 * HelperEventChannel: the application's end of a session's helper event channel. It owns both
 * descriptors of the socket pair until the launcher closes the helper's copy, decodes every frame
 * into a HelperMessage (helper_message.h) and keeps at most one reply pending, refusing another
 * until the first is written. Driven from the session's tick; it never blocks.
 */
#pragma once

#include "kit/channel/frame_stream.h"
#include "kit/channel/helper_message.h"
#include "kit/channel/ssh_wire.h"

#include <vector>

namespace kit {

class HelperEventChannel {
public:
    // Fills two descriptors (the application's non-blocking end, then the helper's end) and
    // returns 0, or returns another value on failure; the application passes kx_event_channel.
    using PairMaker = int (*)(int descriptors[2]);

    // Throws ProfileError "Unable to create the connection event channel." when `makePair` fails.
    static HelperEventChannel create(PairMaker makePair);
    // Takes ownership of both ends of a connected socket pair; `parent` must be non-blocking.
    HelperEventChannel(int parent, int child);

    HelperEventChannel(HelperEventChannel &&other) noexcept;
    HelperEventChannel &operator=(HelperEventChannel &&other) noexcept;
    ~HelperEventChannel();

    // -1 once closed.
    int parent() const { return stream_.descriptor(); }
    int child() const { return child_; }
    // The launcher's call once the helper holds its own copy of the child's end.
    void closeChild();

    // Writes the rest of a pending reply, then reads what has arrived (at most 64 KiB) and returns
    // the messages, oldest first; empty once closed. Any error is fatal for the channel; the
    // messages of a call that throws are not returned. Throws ProfileError.
    std::vector<HelperMessage> poll();

    // Queues one complete frame (a reply or one of the application's requests) and writes what
    // the socket takes now. Refused while closed or while an earlier reply is still pending.
    // Throws ProfileError.
    void respond(ByteView frame);

    bool hasPendingReply() const { return stream_.pendingOutputSize() > 0; }

    // Wipes the pending reply and closes both ends. Never reopened.
    void close();

private:
    FrameStream stream_;
    int child_ = -1;
};

} // namespace kit
