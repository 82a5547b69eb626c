/*
 * The reads and writes of one event-channel end (frame_stream.h). Sends use MSG_NOSIGNAL so that
 * a peer that went away is an error to report, never a signal.
 */
#include "kit/channel/frame_stream.h"

#include "kit/channel/helper_channel_sentences.h"
#include "kit/base/profile_error.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace kit {

namespace {

bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

} // namespace

FrameStream::FrameStream(int descriptor) : descriptor_(descriptor) {}

FrameStream::~FrameStream() { close(); }

FrameStream::FrameStream(FrameStream &&other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), decoder_(std::move(other.decoder_)),
      output_(std::move(other.output_))
{
}

FrameStream &FrameStream::operator=(FrameStream &&other) noexcept
{
    if (this != &other) {
        close();
        descriptor_ = std::exchange(other.descriptor_, -1);
        decoder_ = std::move(other.decoder_);
        output_ = std::move(other.output_);
    }
    return *this;
}

void FrameStream::poll(const std::function<void(ByteView payload)> &onFrame)
{
    if (!isOpen())
        return;
    flush();
    common::SecretBytes chunk(readSize);
    for (int attempt = 0; attempt < readsPerPoll; ++attempt) {
        ssize_t n = ::read(descriptor_, chunk.data(), chunk.size());
        if (n > 0) {
            for (const auto &payload : decoder_.append(ByteView(chunk).first(static_cast<std::size_t>(n))))
                onFrame(payload);
        } else if (n == 0) {
            close();
            decoder_.finish();
            return;
        } else if (wouldBlock(errno)) {
            return;
        } else if (errno != EINTR) {
            close();
            throw ProfileError(helper_channel_sentences::cannotRead);
        }
    }
}

void FrameStream::send(ByteView frame)
{
    output_.append(frame);
    flush();
}

void FrameStream::flush()
{
    while (isOpen() && !output_.empty()) {
        ssize_t n = ::send(descriptor_, output_.data(), output_.size(), MSG_NOSIGNAL);
        if (n > 0) {
            output_.eraseFront(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && wouldBlock(errno)) {
            return;
        } else {
            throw ProfileError(helper_channel_sentences::cannotSend);
        }
    }
}

void FrameStream::close()
{
    output_.clear();
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

} // namespace kit
