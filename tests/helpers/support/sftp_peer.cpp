/*
 * The SFTP test peer and the request waits (see sftp_peer.h).
 */
#include "sftp_peer.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace sshtest {

using namespace ssh::sftp;

Status SftpCalls::status(const std::function<bool(StatusDone)> &send)
{
    auto got = await<Status>(send);
    return got ? std::get<0>(*got) : Status{StatusCode::noConnection, "not sent or not answered"};
}

std::pair<Status, Attrs> SftpCalls::attrs(const std::function<bool(AttrsDone)> &send)
{
    auto got = await<Status, Attrs>(send);
    if (!got)
        return {Status{StatusCode::noConnection, "not sent or not answered"}, {}};
    return {std::get<0>(*got), std::get<1>(*got)};
}

std::pair<Status, Handle> SftpCalls::open(const std::string &path, uint32_t flags, const Attrs &attrs)
{
    auto got = await<Status, Handle>([&](auto cb) { return client_.open(path, flags, attrs, cb); });
    if (!got)
        return {Status{StatusCode::noConnection, "not sent or not answered"}, {}};
    return {std::get<0>(*got), std::get<1>(*got)};
}

std::pair<Status, std::vector<NameEntry>> SftpCalls::list(const std::string &path)
{
    auto got = await<Status, std::vector<NameEntry>>(
        [&](auto cb) { return listFolder(client_, path, nullptr, cb); }, 120000);
    if (!got)
        return {Status{StatusCode::noConnection, "not sent or not answered"}, {}};
    return {std::get<0>(*got), std::move(std::get<1>(*got))};
}

TransferResult SftpCalls::transfer(const std::string &path, uint32_t open_flags,
                                   const std::function<bool(const Handle &, TransferDone)> &run)
{
    auto [opened, handle] = open(path, open_flags);
    if (!opened.ok())
        return TransferResult{opened};
    auto got = await<TransferResult>([&](auto cb) { return run(handle, cb); }, 300000);
    TransferResult result =
        got ? std::get<0>(*got) : TransferResult{Status{StatusCode::noConnection, "unfinished"}};
    Status closed = status([&](auto cb) { return client_.closeHandle(handle, cb); });
    if (result.ok() && !closed.ok())
        result.status = closed;
    return result;
}

TransferResult SftpCalls::download(const std::string &path, int fd, uint64_t offset, TransferOptions options)
{
    return transfer(path, open_flag::read, [&](const Handle &h, TransferDone done) {
        return ssh::sftp::download(client_, h, fd, offset, nullptr, done, options);
    });
}

TransferResult SftpCalls::upload(int fd, const std::string &path, uint64_t offset, uint32_t open_flags,
                                 TransferOptions options)
{
    return transfer(path, open_flags, [&](const Handle &h, TransferDone done) {
        return ssh::sftp::upload(client_, h, fd, offset, nullptr, done, options);
    });
}

SftpPeer::SftpPeer(const std::vector<std::string> &argv)
    : client_({nullptr,
               [this](SftpError e, const std::string &line) {
                   ended = e;
                   end_line = line;
               }}),
      calls_(client_,
             [this](const std::function<bool()> &pred, int timeout_ms) { return runUntil(pred, timeout_ms); })
{
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
        return;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(sv[1], 0);
        dup2(sv[1], 1);
        std::vector<char *> args;
        for (const auto &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(sv[1]);
    stream_ = std::make_unique<DescriptorStream>(sv[0], client_);
    runUntil([&] { return client_.ready() || client_.ended(); }, 30000);
}

SftpPeer::~SftpPeer()
{
    stream_.reset();
    if (pid_ > 0 && waitExit(5000) < 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool SftpPeer::runUntil(const std::function<bool()> &pred, int timeout_ms)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::vector<pollfd> fds;
    while (!pred() && stream_ && std::chrono::steady_clock::now() < until) {
        fds.clear();
        stream_->collect(fds);
        if (fds.empty())
            break; // the session has ended
        if (poll(fds.data(), fds.size(), 100) < 0)
            continue;
        stream_->dispatch(fds);
    }
    return pred();
}

int SftpPeer::waitExit(int timeout_ms)
{
    std::vector<pollfd> fds;
    if (stream_)
        stream_->collect(fds); // an ended session shuts the stream down here
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (pid_ > 0) {
        int status;
        pid_t got = waitpid(pid_, &status, WNOHANG);
        if (got == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() >= until)
            return -1;
        poll(nullptr, 0, 10);
    }
    return -1;
}

} // namespace sshtest
