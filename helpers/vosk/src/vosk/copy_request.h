/*
 * CopyRequest: what the operands of one copy ask for. The last operand is the target, every
 * other one a source; a remote operand is host ":" path (host in "[" "]" when it holds ":"),
 * anything beginning with "/" is local. Either every source is local and the target remote (an
 * upload), or every source remote on one host and the target local (a download). Remote paths
 * are absolute and at most 4096 bytes; in download sources "\x" stands for x for each x of
 * "*?[]\", and nothing is ever expanded as a pattern. Upload targets and local paths are
 * literal. Bad operands are FatalErrors, found before anything connects.
 */
#pragma once

#include <string>
#include <vector>

namespace vosk {

enum class Direction { upload, download };

struct CopyRequest {
    Direction direction = Direction::upload;
    std::string host;
    std::vector<std::string> sources; // local paths (upload) or remote paths (download)
    std::string target; // the remote path (upload) or the local one (download)

    static CopyRequest fromOperands(const std::vector<std::string> &operands);
};

// The switches that shape a copy: -r and -p.
struct CopyOptions {
    bool recursive = false;
    bool preserveTimes = false;
};

// Remote paths longer than this are refused.
inline constexpr std::size_t kMaxRemotePath = 4096;

} // namespace vosk
