/*
 * Uploading (upload.h).
 */
#include "vosk/upload.h"

#include "helper/helper_exit.h"
#include "vosk/local_files.h"
#include "vosk/partial_transfer.h"
#include "vosk/pending_closes.h"
#include "vosk/progress_line.h"

#include "ssh/sftp/sftp_protocol.h"

#include <sys/stat.h>

#include <cstring>

namespace vosk {

namespace {

bool isFolder(const std::optional<Attrs> &attrs)
{
    return attrs && attrs->permissions && S_ISDIR(*attrs->permissions);
}

class Uploader {
public:
    Uploader(RemoteFiles &remote, const CopyOptions &options, PartialTransfer *partial)
        : remote_(remote), options_(options), partial_(partial), closes_(remote, "Uploading")
    {
    }

    // Waits for the files still being closed. A file sent is written only once the server has
    // answered its CLOSE, so a stop meanwhile cancels the copy.
    void finish() { closes_.judge(true); }

    // The entry `name` of `parent` to the remote path, as a file or (with -r) a folder.
    void put(const LocalFolder &parent, const std::string &name, const std::string &remotePath)
    {
        struct stat info {};
        if (!parent.examine(name, info))
            throw helper::FatalError("Local " + joined(parent.path(), name) + " does not exist.");
        if (S_ISREG(info.st_mode))
            return putFile(parent, name, remotePath);
        if (S_ISDIR(info.st_mode) && options_.recursive)
            return putFolder(parent.openFolder(name), info, remotePath);
        if (S_ISDIR(info.st_mode))
            throw helper::FatalError("Local " + joined(parent.path(), name) +
                                     " is a folder; folders are copied with -r.");
        throw helper::FatalError(
            "Local " + joined(parent.path(), name) +
            " is not a regular file or folder; uploads take only regular files and folders.");
    }

private:
    void putFile(const LocalFolder &parent, const std::string &name, const std::string &remotePath)
    {
        Descriptor file = parent.openFile(name);
        struct stat info {};
        ::fstat(file.get(), &info);
        Handle handle;
        std::uint64_t offset = partial_ ? partial_->beginUpload(remote_, remotePath, file.get(), info, handle)
                                        : remote_.create(remotePath, info.st_mode & 0777, handle);
        ProgressLine progress(name, static_cast<std::uint64_t>(info.st_size));
        ssh::sftp::TransferResult result = remote_.upload(
            handle, file.get(), [&progress, offset](std::uint64_t bytes) { progress.update(offset + bytes); },
            offset, partial_ ? partial_->options() : ssh::sftp::TransferOptions{});
        RemoteFiles::LaterPtr closed = closes_.add(remotePath, handle);
        if (partial_) {
            remote_.wait(closed);
            partial_->checkCommits();
        }
        if (!result.ok())
            throw helper::FatalError(
                "Uploading " + remotePath + " failed: " +
                (result.localErrno ? std::string(std::strerror(result.localErrno)) : result.status.message));
        // Times are set once the file is closed, which may touch them.
        closes_.judge(partial_ || options_.preserveTimes);
        progress.finish(result.end);
        if (options_.preserveTimes)
            keepTimes(remotePath, info);
    }

    void putFolder(const LocalFolder &folder, const struct stat &info, const std::string &remotePath)
    {
        std::optional<Attrs> existing = remote_.lstat(remotePath);
        if (existing && !isFolder(existing))
            throw helper::FatalError("Remote " + remotePath + " exists and is not a folder.");
        if (!existing) {
            Attrs attrs;
            attrs.permissions = info.st_mode & 0777;
            Status status = remote_.mkdir(remotePath, attrs);
            if (!status.ok())
                throw helper::FatalError("Cannot create remote folder " + remotePath + ": " + status.message);
        }
        for (const LocalEntry &entry : folder.entries())
            put(folder, entry.name, joined(remotePath, entry.name));
    }

    void keepTimes(const std::string &remotePath, const struct stat &info)
    {
        Attrs times;
        times.atime = static_cast<std::uint32_t>(info.st_atime);
        times.mtime = static_cast<std::uint32_t>(info.st_mtime);
        Status status = remote_.setstat(remotePath, times);
        if (!status.ok())
            throw helper::FatalError("Cannot keep the times of remote " + remotePath + ": " + status.message);
    }

    RemoteFiles &remote_;
    CopyOptions options_;
    PartialTransfer *partial_;
    PendingCloses closes_;
};

} // namespace

void upload(RemoteFiles &remote, const CopyRequest &request, const CopyOptions &options,
            PartialTransfer *partial)
{
    Uploader uploader(remote, options, partial);
    bool targetFolder = isFolder(remote.stat(request.target));
    if (request.sources.size() > 1 && !targetFolder)
        throw helper::FatalError("Remote " + request.target +
                                 " is not an existing folder; nothing was copied.");
    for (const std::string &source : request.sources) {
        std::string name;
        LocalFolder parent = LocalFolder::parentOf(source, name);
        uploader.put(parent, name, targetFolder ? joined(request.target, name) : request.target);
    }
    uploader.finish();
}

} // namespace vosk
