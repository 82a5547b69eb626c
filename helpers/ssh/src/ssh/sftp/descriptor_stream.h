/*
 * The thin adapter between an SftpClient and a connected descriptor (one end of a socket pair
 * to an SFTP server process, say): a PollSource that asks for input while the session lives and
 * for output while requests wait, reads what arrived and writes what is pending. It owns the
 * descriptor; once the session ends it shuts the descriptor down so the server sees the end.
 */
#pragma once

#include "ssh/io/poll_source.h"
#include "ssh/sftp/sftp_client.h"

namespace ssh::sftp {

class DescriptorStream final : public PollSource {
public:
    // fd is made non-blocking and close-on-exec; INIT goes out at once.
    DescriptorStream(int fd, SftpClient &client);
    ~DescriptorStream() override;
    DescriptorStream(const DescriptorStream &) = delete;
    DescriptorStream &operator=(const DescriptorStream &) = delete;

    void collect(std::vector<pollfd> &fds) override;
    void dispatch(std::span<const pollfd> fds) override;

private:
    void readAvailable();
    void writePending();
    void shutDownIfEnded();

    int fd_;
    SftpClient &client_;
    bool shut_ = false;
};

} // namespace ssh::sftp
