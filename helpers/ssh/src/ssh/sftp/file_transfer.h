/*
 * The file primitives the copy helper and the console share: a remote file read into a local
 * descriptor, and a local descriptor written to a remote handle, each from an offset (what a
 * resumed copy needs) with a bounded window of pipelined requests on an SftpClient and a progress
 * callback, and a way to stop it. The caller opens and closes the remote handle; a transfer keeps
 * itself alive until its last reply, so nothing dangles when the caller lets go or the session ends.
 */
#pragma once

#include <cstdint>
#include <functional>

#include "ssh/sftp/sftp_client.h"

namespace ssh::sftp {

struct TransferOptions {
    // Bytes asked for or sent and not yet answered; at least one request is always allowed.
    size_t bytesInFlight = 4u << 20;
    // Upload only: fsync@openssh.com after the last write, when the server offers it.
    bool fsync = false;
    // Asked before each new request: true stops the transfer, which ends once the replies on
    // their way are in (a console's interrupt, without ending the session).
    std::function<bool()> cancelled{};
    // Called each time the offset below which every byte has moved rises: written to the local
    // descriptor (download) or acknowledged by the server (upload). Replies come back in any
    // order, so this trails the bytes moved; a resumed copy may continue from it.
    std::function<void(uint64_t offset)> settled{};
};

struct TransferResult {
    // Ok when the whole file moved; otherwise the server's answer, or ConnectionLost with the
    // session's end line.
    Status status;
    int localErrno = 0; // a local read or write failed (status is then Failure)
    bool cancelled = false; // TransferOptions::cancelled stopped it (status is then Failure)
    uint64_t bytes = 0; // bytes moved by this transfer
    uint64_t end = 0; // the offset reached: where the remote file ended, or the local one
    bool ok() const { return status.ok() && localErrno == 0; }
};

using Progress = std::function<void(uint64_t bytes)>;
using TransferDone = std::function<void(const TransferResult &)>;

// Reads the remote file behind handle from offset to its end into fd (which must allow pwrite),
// each reply at its own offset: fd's byte k + offset is the remote byte k + offset. Short reads
// are asked again for the rest. Returns false, calling nothing, when no request can be sent.
bool download(SftpClient &client, const Handle &handle, int fd, uint64_t offset, Progress progress,
              TransferDone done, TransferOptions options = {});

// Writes fd (read with pread) from offset to its end to the remote handle at the same offsets.
bool upload(SftpClient &client, const Handle &handle, int fd, uint64_t offset, Progress progress,
            TransferDone done, TransferOptions options = {});

} // namespace ssh::sftp
