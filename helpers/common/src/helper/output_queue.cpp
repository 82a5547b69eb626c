/*
 * Non-blocking output with a queue (output_queue.h).
 */
#include "helper/output_queue.h"

#include <cerrno>
#include <unistd.h>

namespace helper {

int OutputQueue::flush(int fd)
{
    while (!empty()) {
        ssize_t n = ::write(fd, buffer_.data() + head_, size());
        if (n > 0) {
            head_ += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            return n < 0 ? errno : EIO;
        }
    }
    if (head_ > 65536 || empty()) {
        buffer_.erase(0, head_);
        head_ = 0;
    }
    return 0;
}

void OutputQueue::dropFrom(std::uint64_t from)
{
    const std::uint64_t unwritten = appended_ - size(); // the position of the first waiting byte
    if (from >= appended_)
        return;
    std::size_t keep = 0; // of the waiting bytes
    if (from > unwritten) {
        keep = static_cast<std::size_t>(from - unwritten);
    } else if (from < unwritten) {
        const std::size_t end = buffer_.find('\n', head_);
        keep = end == std::string::npos ? size() : end + 1 - head_;
    }
    appended_ -= size() - keep;
    buffer_.resize(head_ + keep);
}

} // namespace helper
