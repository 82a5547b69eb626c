/*
 * Test support for the SFTP client: a server process (Debian's sftp-server, or a python3 fixture)
 * with its standard input and output on one end of a socket pair, the client on the other end
 * through DescriptorStream, and a small poll loop over it; plus SftpCalls, which sends one
 * request and runs a loop until its callback fired, for the sshd tests as well.
 */
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "ssh/sftp/descriptor_stream.h"
#include "ssh/sftp/file_transfer.h"
#include "ssh/sftp/folder_listing.h"
#include "ssh/sftp/sftp_client.h"

namespace sshtest {

using RunUntil = std::function<bool(const std::function<bool()> &pred, int timeout_ms)>;

// Waits on a client's requests through a loop of the caller's.
class SftpCalls {
public:
    SftpCalls(ssh::sftp::SftpClient &client, RunUntil run) : client_(client), run_(std::move(run)) {}

    bool runUntil(const std::function<bool()> &pred, int timeout_ms = 60000)
    {
        return run_(pred, timeout_ms);
    }

    // Sends through send(callback) and returns the callback's arguments, or nullopt when the
    // request could not be sent or no answer came.
    template <class... Args, class Send>
    std::optional<std::tuple<Args...>> await(Send send, int timeout_ms = 60000)
    {
        std::optional<std::tuple<Args...>> got;
        if (!send([&](const auto &...a) { got.emplace(a...); }))
            return std::nullopt;
        runUntil([&] { return got.has_value(); }, timeout_ms);
        return got;
    }
    ssh::sftp::Status status(const std::function<bool(ssh::sftp::StatusDone)> &send);
    std::pair<ssh::sftp::Status, ssh::sftp::Attrs>
    attrs(const std::function<bool(ssh::sftp::AttrsDone)> &send);
    // Ok and a handle, or the failure.
    std::pair<ssh::sftp::Status, ssh::sftp::Handle> open(const std::string &path, uint32_t flags,
                                                         const ssh::sftp::Attrs &attrs = {});
    std::pair<ssh::sftp::Status, std::vector<ssh::sftp::NameEntry>> list(const std::string &path);
    // Opens path, moves fd from offset both ways as the name says, closes the handle.
    ssh::sftp::TransferResult download(const std::string &path, int fd, uint64_t offset,
                                       ssh::sftp::TransferOptions options = {});
    ssh::sftp::TransferResult upload(int fd, const std::string &path, uint64_t offset, uint32_t open_flags,
                                     ssh::sftp::TransferOptions options = {});

    ssh::sftp::SftpClient &client() { return client_; }

private:
    ssh::sftp::TransferResult
    transfer(const std::string &path, uint32_t open_flags,
             const std::function<bool(const ssh::sftp::Handle &, ssh::sftp::TransferDone)> &run);
    ssh::sftp::SftpClient &client_;
    RunUntil run_;
};

// A server process on a socket pair and our client on the other end.
class SftpPeer {
public:
    // argv[0] is the program; the peer is ready (VERSION and limits taken) or ended when this returns.
    explicit SftpPeer(const std::vector<std::string> &argv);
    ~SftpPeer();
    SftpPeer(const SftpPeer &) = delete;
    SftpPeer &operator=(const SftpPeer &) = delete;

    bool runUntil(const std::function<bool()> &pred, int timeout_ms = 60000);
    ssh::sftp::SftpClient &client() { return client_; }
    SftpCalls &calls() { return calls_; }
    // The server process's exit status once it has ended (waits at most timeout_ms), or -1.
    int waitExit(int timeout_ms);

    std::optional<ssh::sftp::SftpError> ended;
    std::string end_line;

private:
    ssh::sftp::SftpClient client_;
    std::unique_ptr<ssh::sftp::DescriptorStream> stream_;
    SftpCalls calls_;
    pid_t pid_ = -1;
};

// Debian's server program, which the tests run directly.
inline const char *const kSftpServer = "/usr/lib/openssh/sftp-server";

} // namespace sshtest
