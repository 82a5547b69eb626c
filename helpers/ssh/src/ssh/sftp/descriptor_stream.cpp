/*
 * Descriptor reads and writes for the SFTP client (see descriptor_stream.h).
 */
#include "ssh/sftp/descriptor_stream.h"

#include <sys/socket.h>
#include <unistd.h>

#include "ssh/io/descriptor_io.h"

namespace ssh::sftp {
namespace {
constexpr int kReadsPerStep = 16; // so one busy server cannot starve the loop
} // namespace

DescriptorStream::DescriptorStream(int fd, SftpClient &client) : fd_(fd), client_(client)
{
    prepare_descriptor(fd_);
    client_.start();
}

DescriptorStream::~DescriptorStream()
{
    if (fd_ >= 0)
        close(fd_);
}

void DescriptorStream::collect(std::vector<pollfd> &fds)
{
    shut_down_if_ended();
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
            read_available();
    // What was waiting, and the requests the replies' callbacks sent, leave now.
    write_pending();
    shut_down_if_ended();
}

void DescriptorStream::read_available()
{
    bool open = read_ready(
        fd_, kReadsPerStep, [this] { return !client_.ended(); },
        [this](ByteView data) { client_.receive(data); });
    if (!open)
        client_.receive_eof();
}

void DescriptorStream::write_pending()
{
    if (!write_ready(
            fd_, [this] { return client_.output(); }, [this](size_t n) { client_.consume_output(n); }))
        client_.receive_eof();
}

void DescriptorStream::shut_down_if_ended()
{
    if (!client_.ended() || shut_)
        return;
    shut_ = true;
    shutdown(fd_, SHUT_RDWR);
}

} // namespace ssh::sftp
