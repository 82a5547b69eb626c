/*
 * Frame splitting for the helper event channel (helper_frame_decoder.h).
 */
#include "kit/channel/helper_frame_decoder.h"

#include "kit/channel/helper_channel_sentences.h"
#include "kit/base/profile_error.h"

namespace kit {

std::vector<common::SecretBytes> HelperFrameDecoder::append(ByteView data)
{
    using namespace helper_channel_sentences;
    if (buffer_.size() + data.size() > maximumBuffered)
        throw ProfileError(bufferLimit);
    buffer_.append(data);

    std::vector<common::SecretBytes> frames;
    std::size_t start = 0;
    while (buffer_.size() - start >= helperFrameHeaderSize) {
        ByteView rest = ByteView(buffer_).subspan(start);
        std::size_t length = readBigEndianWord(rest);
        if (length == 0 || length > maximumHelperPayload) {
            buffer_.eraseFront(start);
            throw ProfileError(invalidFrameSize);
        }
        if (rest.size() < helperFrameHeaderSize + length)
            break;
        frames.push_back(common::SecretBytes(rest.subspan(helperFrameHeaderSize, length)));
        start += helperFrameHeaderSize + length;
    }
    buffer_.eraseFront(start);
    return frames;
}

void HelperFrameDecoder::finish() const
{
    if (!buffer_.empty())
        throw ProfileError(helper_channel_sentences::incompleteFrame);
}

} // namespace kit
