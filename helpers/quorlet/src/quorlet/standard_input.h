/*
 * Standard input, read to its end before anything is written, so a runner that writes all its
 * input before reading the output never waits on a full pipe. It holds a key text or passphrase
 * lines, so it lives in wiped memory.
 */
#pragma once

#include <cstddef>

#include "ssh/base/bytes.h"

namespace quorlet {

// A public-key line of 1 MiB and its line feed.
inline constexpr size_t maxStandardInput = (1u << 20) + 1;

class StandardInput {
public:
    // Reads descriptor fd to its end; throws std::runtime_error when it fails or holds more than
    // maxStandardInput bytes.
    static StandardInput read(int fd);

    const ssh::SecretBytes &bytes() const { return bytes_; }
    // The next line without its line feed (the rest when no line feed is left; empty at the end).
    ssh::SecretBytes nextLine();

private:
    ssh::SecretBytes bytes_;
    size_t at_ = 0;
};

} // namespace quorlet
