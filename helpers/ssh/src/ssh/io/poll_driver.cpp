/*
 * Socket reads and writes for the Transport, driven by one poll loop (see poll_driver.h).
 */
#include "ssh/io/poll_driver.h"

#include <unistd.h>

#include "ssh/io/descriptor_io.h"

namespace ssh {
namespace {
constexpr int readsPerStep = 16; // so one busy peer cannot starve the loop
} // namespace

PollDriver::PollDriver(int fd, Transport &transport) : fd_(fd), transport_(transport)
{
    prepareDescriptor(fd_);
}

PollDriver::~PollDriver()
{
    if (fd_ >= 0)
        close(fd_);
}

short PollDriver::events() const
{
    if (finished())
        return 0;
    short ev = reading() ? POLLIN : 0;
    if (!transport_.output().empty() && !writeFailed_)
        ev |= POLLOUT;
    return ev;
}

pollfd PollDriver::pollEntry() const
{
    short ev = events();
    return pollfd{ev ? fd_ : -1, ev, 0};
}

int PollDriver::timeoutMs() const
{
    auto deadline = transport_.nextDeadline();
    if (!deadline)
        return -1;
    auto left = (*deadline - transport_.now()).count();
    return left <= 0 ? 0 : left > 0x7fffffff ? 0x7fffffff : static_cast<int>(left);
}

bool PollDriver::finished() const
{
    return transport_.closed() && (transport_.output().empty() || writeFailed_);
}

bool PollDriver::reading() const { return !inputHeld_ && transport_.wantsInput(); }

void PollDriver::step(short revents)
{
    if ((revents & (POLLIN | POLLHUP | POLLERR)) && reading())
        readAvailable();
    transport_.tick();
    writePending();
}

void PollDriver::readAvailable()
{
    bool open = readReady(
        fd_, readsPerStep, [this] { return reading(); }, [this](ByteView data) { transport_.receive(data); });
    if (!open)
        transport_.receiveEof();
}

void PollDriver::writePending()
{
    if (writeFailed_)
        return;
    if (!writeReady(
            fd_, [this] { return transport_.output(); }, [this](size_t n) { transport_.consumeOutput(n); })) {
        writeFailed_ = true;
        transport_.receiveEof();
    }
}

} // namespace ssh
