/*
 * PtyWriteQueue: non-blocking writes of the oldest pending bytes, and the write-readiness
 * notifier. A notifier is dropped with deleteLater, since flush may run inside its own signal.
 */
#include "app/session/pty_write_queue.h"

#include "app/session/input_limits.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace app {

PtyWriteQueue::PtyWriteQueue(QObject *parent) : QObject(parent) {}

void PtyWriteQueue::setDescriptor(int fd)
{
    dropNotifier();
    fd_ = fd;
}

std::size_t PtyWriteQueue::room() const
{
    return bytes_.size() >= InputLimits::pendingLimit ? 0 : InputLimits::pendingLimit - bytes_.size();
}

void PtyWriteQueue::append(std::string_view bytes) { bytes_.append(bytes); }

int PtyWriteQueue::writeError(long result, int errorNumber) { return result == 0 ? EIO : errorNumber; }

PtyWriteQueue::FlushResult PtyWriteQueue::flush()
{
    FlushResult result;
    if (fd_ < 0)
        return result;
    std::size_t budget = InputLimits::writeBudget;
    std::size_t offset = 0;
    while (offset < bytes_.size() && budget > 0) {
        const std::size_t count = std::min(budget, bytes_.size() - offset);
        const ssize_t n = write(fd_, bytes_.data() + offset, count);
        if (n > 0) {
            offset += std::size_t(n);
            budget -= std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        result.error = writeError(n, errno);
        break;
    }
    bytes_.erase(0, offset);
    result.written = offset;
    if (result.error != 0)
        return result;
    if (bytes_.empty())
        dropNotifier();
    else
        watchWritable();
    return result;
}

void PtyWriteQueue::watchWritable()
{
    if (notifier_)
        return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
    connect(notifier_, &QSocketNotifier::activated, this, &PtyWriteQueue::writable);
}

void PtyWriteQueue::dropNotifier()
{
    if (!notifier_)
        return;
    notifier_->setEnabled(false);
    notifier_->setParent(nullptr);
    notifier_->deleteLater();
    notifier_ = nullptr;
}

} // namespace app
