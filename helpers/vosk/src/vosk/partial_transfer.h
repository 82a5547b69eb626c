/*
 * PartialTransfer: a one-file copy that keeps its partial payload and its state in a resume
 * file (-kestrune-sftp-keep-partial), or continues one (-kestrune-sftp-resume). The resume file
 * exists from the moment the payload does and is replaced at chunk boundaries (at least every
 * MiB, or every fifth of a second while bytes move) and when the copy is interrupted, always
 * with a committed count whose bytes are durable: a download's partial file synced first, an
 * upload's writes acknowledged and, where the server offers fsync@openssh.com, synced there.
 * A resume checks everything before a byte moves: a download's remote file must have kept its
 * size and modification time and its partial file must be the very regular file recorded
 * (device and inode, opened without following links); an upload's local source must be
 * unchanged and the whole remote partial, read back to its end, must equal the start of it, byte
 * for byte, and hold at least the committed bytes; the upload then continues from its end. Any
 * refusal leaves the partial data and the resume file as they are.
 */
#pragma once

#include "vosk/local_files.h"
#include "vosk/remote_files.h"
#include "vosk/resume_file.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace vosk {

class PartialTransfer {
public:
    // `resume`: the record read from `resumeFile` (resuming), or nothing (keeping a new partial).
    PartialTransfer(std::string resumeFile, std::optional<ResumeRecord> resume);

    // Opens the remote file for the upload of the local file behind `local`, after recording
    // the copy (a new one) or checking it (a resume); the offset to continue from: 0, or the
    // length of the verified remote partial.
    std::uint64_t beginUpload(RemoteFiles &remote, const std::string &remotePath, int local,
                              const struct stat &localInfo, Handle &handle);
    // The local file to download into, created (a new one) or the recorded partial file
    // reopened and cut back to what was committed (a resume); `offset` is where to continue.
    // The descriptor stays this object's, so an interruption can still sync it.
    int beginDownload(const LocalFolder &parent, const std::string &name, const std::string &remotePath,
                      const Attrs &remoteAttrs, std::uint64_t &offset);

    // The options that feed the transfer's settled offsets to the commits.
    ssh::sftp::TransferOptions options();
    // Throws the failure of a commit made during the transfer, if any.
    void checkCommits() const;
    // The copy is complete: the resume file goes.
    void completed();
    // The copy ended early: records what is durable now. Never throws.
    void interrupted() noexcept;

private:
    void record(std::uint64_t committed);
    void settledAt(std::uint64_t offset);
    void commit();
    void fail(const std::string &why);

    std::string file_;
    std::optional<ResumeRecord> resume_;
    ResumeRecord record_;
    RemoteFiles *remote_ = nullptr; // an upload's
    Handle handle_; // an upload's remote file
    Descriptor local_; // a download's partial file
    std::uint64_t settled_ = 0;
    bool syncPending_ = false;
    std::optional<std::string> failure_;
    std::chrono::steady_clock::time_point lastCommit_;
};

} // namespace vosk
