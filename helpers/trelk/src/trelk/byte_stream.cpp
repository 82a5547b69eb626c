/*
 * A connected descriptor in the event loop (byte_stream.h).
 */
#include "trelk/byte_stream.h"

#include "helper/helper_exit.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace trelk {

ByteStream::ByteStream(helper::EventLoop &loop, BackendHost &host, int fd, Handlers handlers)
    : loop_(loop), host_(host), fd_(fd), handlers_(std::move(handlers))
{
    if (handlers_.urgent)
        urgent_ = std::make_unique<UrgentByteTaker>(loop_, fd_, handlers_.urgent);
    watched_ = loop_.watch(fd_, POLLIN, [this](short revents) { service(revents); });
    updateInterest();
}

ByteStream::~ByteStream()
{
    urgent_.reset(); // before the socket closes, so no signal takes from a descriptor reused
    ::close(fd_);
}

bool ByteStream::reading() const
{
    return !closed_ && !host_.terminalFull() && output_.size() < answersHeldAt;
}

void ByteStream::updateInterest()
{
    short events = 0;
    if (reading())
        events |= POLLIN | (urgent_ ? POLLPRI : 0);
    if (!output_.empty() && !resetError_)
        events |= POLLOUT;
    loop_.setEvents(fd_, events);
}

void ByteStream::write(std::string_view bytes)
{
    if (resetError_)
        return; // nothing more reaches the peer
    output_.append(bytes);
    flush();
    updateInterest();
}

void ByteStream::flush()
{
    const int error = output_.flush(fd_);
    if (error == 0)
        return;
    if (error != ECONNRESET && error != EPIPE)
        throw helper::FatalError(handlers_.errorSentence(error));
    // The write took the reset from the socket, whose reads now end as at a close. What the peer
    // sent before it (a refusal it sent and then aborted) is read first, then the reset told.
    resetError_ = error;
    output_.clear();
}

void ByteStream::service(short revents)
{
    if ((revents & POLLPRI) && urgent_)
        urgent_->takeWaiting();
    if ((revents & POLLOUT) && !resetError_) {
        flush();
        host_.backendWritable();
    }
    if (revents & (POLLIN | POLLHUP | POLLERR))
        readSome();
    updateInterest();
}

void ByteStream::readSome()
{
    char buffer[65536];
    // A bounded number of reads per turn, so that the terminal and the channel get their turn.
    for (int i = 0; i < 16 && reading(); i++) {
        // A read at the urgent mark steps over the urgent byte and the kernel forgets it. The
        // signal takes a byte that comes with its mark; one whose mark came ahead of it, and so
        // after the signal, is taken here.
        if (urgent_ && ::sockatmark(fd_) == 1)
            urgent_->takeWaiting();
        ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            handlers_.data(std::string_view(buffer, static_cast<std::size_t>(n)));
            continue;
        }
        if (n == 0) {
            readEnded(0);
            return;
        }
        if (errno == EINTR)
            continue;
        const bool nothingYet = errno == EAGAIN || errno == EWOULDBLOCK;
        if (!nothingYet || resetError_) // after a reset, nothing more comes
            readEnded(nothingYet ? 0 : errno);
        return;
    }
}

void ByteStream::readEnded(int error)
{
    closed_ = true;
    if (resetError_)
        throw helper::FatalError(handlers_.errorSentence(resetError_));
    if (error)
        throw helper::FatalError(handlers_.errorSentence(error));
    handlers_.closed();
}

} // namespace trelk
