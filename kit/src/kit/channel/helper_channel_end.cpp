/*
 * The helper's end of the event channel (helper_channel_end.h), over FrameStream.
 */
#include "kit/channel/helper_channel_end.h"

#include "kit/channel/helper_channel_sentences.h"
#include "kit/base/profile_error.h"

#include <fcntl.h>

namespace kit {

HelperChannelEnd::HelperChannelEnd(int descriptor) : stream_(descriptor)
{
    int flags = fcntl(descriptor, F_GETFL);
    if (flags >= 0)
        fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
}

std::vector<ApplicationMessage> HelperChannelEnd::poll()
{
    std::vector<ApplicationMessage> messages;
    stream_.poll([&](ByteView payload) { messages.push_back(ApplicationMessage::decode(payload)); });
    return messages;
}

void HelperChannelEnd::send(const HelperMessage &message)
{
    if (!isOpen())
        throw ProfileError(helper_channel_sentences::unavailable);
    auto frame = message.frame();
    if (stream_.pendingOutputSize() + frame.size() > maximumPendingOutput)
        throw ProfileError(helper_channel_sentences::bufferLimit);
    try {
        stream_.send(frame);
    } catch (const ProfileError &) {
        stream_.close(); // a socket that failed takes no frame again
        throw;
    }
}

} // namespace kit
