/*
 * The non-blocking reads and writes the poll-loop adapters share (poll_driver.h for the
 * transport's socket, sftp/descriptor_stream.h for an SFTP server's descriptor): each moves
 * what is ready now, at most a fixed number of reads a turn, and reports the end of the stream.
 */
#pragma once

#include <functional>

#include "ssh/base/bytes.h"

namespace ssh {

// Made non-blocking and close-on-exec.
void prepareDescriptor(int fd);

// Reads while wanted() holds, at most max_reads chunks, handing each to take; false when the
// stream ended or failed.
bool readReady(int fd, int max_reads, const std::function<bool()> &wanted,
               const std::function<void(ByteView)> &take);

// Writes pending() until it is empty or the descriptor is full, calling consume(n) after each
// write; false when the descriptor failed.
bool writeReady(int fd, const std::function<ByteView()> &pending, const std::function<void(size_t)> &consume);

} // namespace ssh
