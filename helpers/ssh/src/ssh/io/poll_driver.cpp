/*
 * Socket reads and writes for the Transport, driven by one poll loop (see poll_driver.h).
 */
#include "ssh/io/poll_driver.h"

#include <unistd.h>

#include <utility>

#include "ssh/io/descriptor_io.h"

namespace ssh {
namespace {
// Reads, or decodes of what they left, so one busy peer cannot starve the loop.
constexpr int turnsPerStep = 16;
constexpr short hangUp = POLLRDHUP | POLLHUP | POLLERR;
} // namespace

PollDriver::PollDriver(int fd, Transport &transport, std::function<void()> decoded)
    : fd_(fd), transport_(transport), decoded_(std::move(decoded))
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
    short ev = reading() ? POLLIN : watchingHangUp() ? POLLRDHUP : 0;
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
    if (!inputHeld_ && transport_.inputWaiting())
        return 0;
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

void PollDriver::holdInput(bool held)
{
    inputHeld_ = held;
    transport_.holdReading(held);
}

bool PollDriver::reading() const { return !inputHeld_ && transport_.wantsInput(); }

// What waits to be decoded is taken first: a DISCONNECT among it names the reason.
bool PollDriver::watchingHangUp() const
{
    return transport_.awaitingDecision() && !reading() && !transport_.inputWaiting();
}

// The server's end while a decision waits and nothing more is read: what it sent before stays
// unread, as none of it could be taken before the decision.
void PollDriver::step(short revents)
{
    if (watchingHangUp() && (revents & hangUp))
        transport_.receiveEof();
    else
        readAvailable((revents & (POLLIN | POLLHUP | POLLERR)) != 0);
    transport_.tick();
    writePending();
}

void PollDriver::decodedOne()
{
    if (decoded_)
        decoded_();
}

// Each turn reads once, or decodes what a read left waiting: compressed input may decode to many
// times its size, so a step is bounded by what it decodes, not by what it reads, and the hold is
// looked at after each.
void PollDriver::readAvailable(bool readable)
{
    for (int turns = turnsPerStep; turns > 0 && !inputHeld_;) {
        if (transport_.inputWaiting()) {
            transport_.decodeWaiting();
            decodedOne();
            turns--;
            continue;
        }
        if (!readable)
            return;
        int reads = 0;
        const bool open = readReady(
            fd_, turns, [this] { return reading(); },
            [&](ByteView data) {
                reads++;
                transport_.receive(data);
                decodedOne();
            });
        if (!open)
            return transport_.receiveEof();
        if (!transport_.inputWaiting())
            return; // all there was is read, or the transport takes no more for now
        turns -= reads;
    }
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
