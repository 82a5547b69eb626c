/*
 * Frame splitting for the helper event channel (helper_frame_decoder.h).
 */
#include "kit/helper_frame_decoder.h"

#include "kit/helper_channel_sentences.h"
#include "kit/profile_error.h"

namespace kit {

std::vector<WipedBytes> HelperFrameDecoder::append(ByteView data)
{
    using namespace helper_channel_sentences;
    if (buffer_.size() + data.size() > maximumBuffered)
        throw ProfileError(bufferLimit);
    buffer_.insert(buffer_.end(), data.begin(), data.end());

    std::vector<WipedBytes> frames;
    std::size_t start = 0;
    while (buffer_.size() - start >= helperFrameHeaderSize) {
        ByteView rest = ByteView(buffer_).subspan(start);
        std::size_t length = readBigEndianWord(rest);
        if (length == 0 || length > maximumHelperPayload) {
            eraseFront(buffer_, start);
            throw ProfileError(invalidFrameSize);
        }
        if (rest.size() < helperFrameHeaderSize + length)
            break;
        frames.push_back(wipedCopy(rest.subspan(helperFrameHeaderSize, length)));
        start += helperFrameHeaderSize + length;
    }
    eraseFront(buffer_, start);
    return frames;
}

void HelperFrameDecoder::finish() const
{
    if (!buffer_.empty())
        throw ProfileError(helper_channel_sentences::incompleteFrame);
}

} // namespace kit
