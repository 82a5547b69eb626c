/*
 * Keeping and resuming a one-file copy (partial_transfer.h).
 */
#include "vosk/partial_transfer.h"

#include "helper/helper_exit.h"
#include "helper/terminal_output.h"

#include "ssh/sftp/sftp_protocol.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vosk {

namespace {

namespace open_flag = ssh::sftp::open_flag;

constexpr std::uint64_t kCommitBytes = 1u << 20;
constexpr std::chrono::milliseconds kCommitInterval(200);

[[noreturn]] void refuse(const std::string &why)
{
    throw helper::FatalError("Cannot resume: " + why + "; the partial data was left as it is.");
}

std::uint64_t nanoseconds(const timespec &time)
{
    return static_cast<std::uint64_t>(time.tv_sec) * 1000000000u + static_cast<std::uint64_t>(time.tv_nsec);
}

void checkBelongs(const ResumeRecord &record, Direction direction, const std::string &remotePath)
{
    if (record.direction != direction || record.remotePath != remotePath)
        refuse("the resume file belongs to another transfer");
}

// The length of the remote file behind handle, read back to its end, when each of its bytes
// equals the local file's at the same offset; nothing when one differs or it runs past the local
// file's end.
std::optional<std::uint64_t> matchingLength(RemoteFiles &remote, const Handle &handle, int local,
                                            const std::string &remotePath)
{
    std::string theirs, ours;
    for (std::uint64_t at = 0;;) {
        Status status = remote.read(handle, at, remote.readSize(), theirs);
        if (status.code == ssh::sftp::StatusCode::eof)
            return at;
        if (!status.ok() || theirs.empty())
            refuse("remote " + remotePath +
                   " could not be read back: " + (status.ok() ? "the server sent no bytes" : status.message));
        ours.resize(theirs.size());
        ssize_t n = ::pread(local, ours.data(), ours.size(), static_cast<off_t>(at));
        if (n < 0)
            refuse("the local source could not be read: " + std::string(std::strerror(errno)));
        if (static_cast<std::size_t>(n) != theirs.size() || ours != theirs)
            return std::nullopt;
        at += theirs.size();
    }
}

void announce(const char *direction, std::uint64_t offset)
{
    helper::writeToTerminal(std::string("Resuming ") + direction + " at byte " + std::to_string(offset) +
                            "\r\n");
}

} // namespace

PartialTransfer::PartialTransfer(std::string resumeFile, std::optional<ResumeRecord> resume)
    : file_(std::move(resumeFile)), resume_(std::move(resume))
{
}

std::uint64_t PartialTransfer::beginUpload(RemoteFiles &remote, const std::string &remotePath, int local,
                                           const struct stat &localInfo, Handle &handle)
{
    ResumeRecord now;
    now.direction = Direction::upload;
    now.remotePath = remotePath;
    now.localDevice = localInfo.st_dev;
    now.localInode = localInfo.st_ino;
    now.localSize = static_cast<std::uint64_t>(localInfo.st_size);
    now.localMtime = nanoseconds(localInfo.st_mtim);
    if (!resume_) {
        if (std::optional<Attrs> existing = remote.stat(remotePath)) {
            now.remoteSize = existing->size.value_or(0);
            now.remoteMtime = existing->mtime.value_or(0);
        }
        record_ = now;
        record(0); // before the remote file is cut, so a resume can always find its state
        remote.create(remotePath, localInfo.st_mode & 0777, handle);
        remote_ = &remote, handle_ = handle;
        return 0;
    }
    const ResumeRecord &was = *resume_;
    checkBelongs(was, Direction::upload, remotePath);
    if (was.localDevice != now.localDevice || was.localInode != now.localInode ||
        was.localSize != now.localSize || was.localMtime != now.localMtime)
        refuse("the local source changed since the partial upload");
    // Nothing is written before the whole remote partial is known to match: what the server
    // took may run far past the committed count, which waits for its sync. A file is created
    // only where none exists and nothing was committed, as when the copy ended before its first
    // write landed.
    Status status = remote.open(remotePath, open_flag::read | open_flag::write, {}, handle);
    if (status.code == ssh::sftp::StatusCode::noSuchFile && was.committed == 0) {
        Attrs mode;
        mode.permissions = localInfo.st_mode & 0777;
        status = remote.open(remotePath,
                             open_flag::read | open_flag::write | open_flag::create | open_flag::exclusive,
                             mode, handle);
    }
    if (!status.ok())
        refuse("remote " + remotePath + " must be readable and writable to resume: " + status.message);
    std::optional<std::uint64_t> length = matchingLength(remote, handle, local, remotePath);
    if (!length || *length < was.committed) {
        remote.close(handle);
        refuse("the remote partial file does not match the local source");
    }
    // The verified bytes past the count are recorded by the next commit, with those sent now.
    record_ = was, settled_ = *length;
    remote_ = &remote, handle_ = handle;
    lastCommit_ = std::chrono::steady_clock::now();
    announce("upload", *length);
    return *length;
}

int PartialTransfer::beginDownload(const LocalFolder &parent, const std::string &name,
                                   const std::string &remotePath, const Attrs &remoteAttrs,
                                   std::uint64_t &offset)
{
    ResumeRecord now;
    now.direction = Direction::download;
    now.remotePath = remotePath;
    now.remoteSize = remoteAttrs.size.value_or(0);
    now.remoteMtime = remoteAttrs.mtime.value_or(0);
    struct stat info {};
    if (!resume_) {
        local_ = parent.createFile(name);
        ::fstat(local_.get(), &info);
        now.localDevice = info.st_dev;
        now.localInode = info.st_ino;
        record_ = now;
        record(0);
        offset = 0;
        return local_.get();
    }
    const ResumeRecord &was = *resume_;
    checkBelongs(was, Direction::download, remotePath);
    if (was.remoteSize != now.remoteSize || was.remoteMtime != now.remoteMtime)
        refuse("the remote source changed since the partial download (its size or modification time)");
    // Never through a link, and never a FIFO that would hold the open.
    Descriptor file(::openat(parent.fd(), name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_dev != was.localDevice || info.st_ino != was.localInode)
        refuse("the local partial file is not the one the transfer kept");
    if (static_cast<std::uint64_t>(info.st_size) < was.committed)
        refuse("the local partial file is shorter than what was committed");
    // Bytes past the committed count were never recorded as durable: they are fetched again.
    if (::ftruncate(file.get(), static_cast<off_t>(was.committed)) != 0)
        throw helper::FatalError("Cannot cut the local partial file back to its committed part: " +
                                 std::string(std::strerror(errno)) + ".");
    local_ = std::move(file);
    record_ = was, settled_ = was.committed, offset = was.committed;
    lastCommit_ = std::chrono::steady_clock::now();
    announce("download", was.committed);
    return local_.get();
}

ssh::sftp::TransferOptions PartialTransfer::options()
{
    ssh::sftp::TransferOptions options;
    options.fsync = true; // an upload's last write synced where the server can
    options.cancelled = [this] { return failure_.has_value(); };
    options.settled = [this](std::uint64_t offset) { settledAt(offset); };
    return options;
}

void PartialTransfer::checkCommits() const
{
    if (failure_)
        throw helper::FatalError(*failure_);
}

void PartialTransfer::completed() { ::unlink(file_.c_str()); }

void PartialTransfer::interrupted() noexcept
{
    try {
        if (settled_ <= record_.committed || failure_)
            return;
        if (local_.get() >= 0 && ::fdatasync(local_.get()) == 0)
            record(settled_);
        else if (remote_ && !remote_->offersFsync())
            record(settled_); // acknowledged is all such a server can promise
    } catch (...) {
        // The last record stands: it is older, never ahead of the data.
    }
}

void PartialTransfer::record(std::uint64_t committed)
{
    ResumeRecord next = record_;
    next.committed = committed;
    next.store(file_);
    record_ = next;
    lastCommit_ = std::chrono::steady_clock::now();
}

void PartialTransfer::settledAt(std::uint64_t offset)
{
    settled_ = offset;
    if (syncPending_ || failure_ || settled_ <= record_.committed)
        return;
    if (settled_ - record_.committed < kCommitBytes &&
        std::chrono::steady_clock::now() - lastCommit_ < kCommitInterval)
        return;
    commit();
}

void PartialTransfer::commit()
{
    std::uint64_t at = settled_;
    auto recordNow = [this](std::uint64_t committed) {
        try {
            record(committed);
        } catch (const helper::FatalError &error) {
            fail(error.what());
        }
    };
    if (local_.get() >= 0) {
        if (::fdatasync(local_.get()) != 0)
            return fail("Cannot flush the local partial file to disk: " + std::string(std::strerror(errno)) +
                        ".");
        return recordNow(at);
    }
    if (!remote_->offersFsync())
        return recordNow(at);
    // Bytes the server acknowledged are recorded once its sync of them came back.
    syncPending_ = remote_->fsyncLater(handle_, [this, at, recordNow](const Status &status) {
        syncPending_ = false;
        if (status.ok())
            recordNow(at);
        else if (!failure_)
            fail("The server could not sync the partial upload: " + status.message);
    });
}

void PartialTransfer::fail(const std::string &why)
{
    if (!failure_)
        failure_ = why;
}

} // namespace vosk
