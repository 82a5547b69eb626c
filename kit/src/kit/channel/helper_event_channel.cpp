/*
 * The application's end of the helper event channel (helper_event_channel.h), over FrameStream.
 */
#include "kit/channel/helper_event_channel.h"

#include "kit/channel/helper_channel_sentences.h"
#include "kit/base/profile_error.h"

#include <unistd.h>
#include <utility>

namespace kit {

HelperEventChannel HelperEventChannel::create(PairMaker makePair)
{
    int descriptors[2] = {-1, -1};
    if (makePair(descriptors) != 0)
        throw ProfileError(helper_channel_sentences::cannotCreate);
    return HelperEventChannel(descriptors[0], descriptors[1]);
}

HelperEventChannel::HelperEventChannel(int parent, int child) : stream_(parent), child_(child) {}

HelperEventChannel::HelperEventChannel(HelperEventChannel &&other) noexcept
    : stream_(std::move(other.stream_)), child_(std::exchange(other.child_, -1))
{
}

HelperEventChannel &HelperEventChannel::operator=(HelperEventChannel &&other) noexcept
{
    if (this != &other) {
        closeChild();
        stream_ = std::move(other.stream_);
        child_ = std::exchange(other.child_, -1);
    }
    return *this;
}

HelperEventChannel::~HelperEventChannel() { close(); }

void HelperEventChannel::closeChild()
{
    if (child_ >= 0) {
        ::close(child_);
        child_ = -1;
    }
}

std::vector<HelperMessage> HelperEventChannel::poll()
{
    // End of stream or a read error closes the stream; the channel then closes as a whole, also
    // when the poll throws.
    struct CloseWithStream {
        HelperEventChannel &channel;
        ~CloseWithStream()
        {
            if (!channel.stream_.isOpen())
                channel.closeChild();
        }
    } closeWithStream{*this};

    std::vector<HelperMessage> messages;
    stream_.poll([&](ByteView payload) { messages.push_back(HelperMessage::decode(payload)); });
    return messages;
}

void HelperEventChannel::respond(ByteView frame)
{
    if (!stream_.isOpen() || hasPendingReply())
        throw ProfileError(helper_channel_sentences::unavailable);
    stream_.send(frame);
}

void HelperEventChannel::close()
{
    stream_.close();
    closeChild();
}

} // namespace kit
