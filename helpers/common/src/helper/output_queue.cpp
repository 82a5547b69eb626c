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

} // namespace helper
