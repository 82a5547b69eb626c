/*
 * Descriptor reads and writes for the SFTP client (see descriptor_stream.h).
 */
#include "ssh/sftp/descriptor_stream.h"

#include <sys/socket.h>
#include <unistd.h>

#include "ssh/io/descriptor_io.h"

namespace ssh::sftp {
namespace {
constexpr int readsPerStep = 16; // so one busy server cannot starve the loop
} // namespace

DescriptorStream::DescriptorStream(int fd, SftpClient &client) : fd_(fd), client_(client)
{
    prepareDescriptor(fd_);
    client_.start();
}

DescriptorStream::~DescriptorStream()
{
    if (fd_ >= 0)
        close(fd_);
}

void DescriptorStream::collect(std::vector<pollfd> &fds)
{
    shutDownIfEnded();
    if (shut_)
        return;
    short events = POLLIN;
    if (!client_.output().empty())
        events |= POLLOUT;
    fds.push_back(pollfd{fd_, events, 0});
}

void DescriptorStream::dispatch(std::span<const pollfd> fds)
{
    for (const pollfd &p : fds)
        if (p.revents & (POLLIN | POLLHUP | POLLERR))
            readAvailable();
    // What was waiting, and the requests the replies' callbacks sent, leave now.
    writePending();
    shutDownIfEnded();
}

void DescriptorStream::readAvailable()
{
    bool open = readReady(
        fd_, readsPerStep, [this] { return !client_.ended(); },
        [this](ByteView data) { client_.receive(data); });
    if (!open)
        client_.receiveEof();
}

void DescriptorStream::writePending()
{
    if (!writeReady(
            fd_, [this] { return client_.output(); }, [this](size_t n) { client_.consumeOutput(n); }))
        client_.receiveEof();
}

void DescriptorStream::shutDownIfEnded()
{
    if (!client_.ended() || shut_)
        return;
    shut_ = true;
    shutdown(fd_, SHUT_RDWR);
}

} // namespace ssh::sftp
