/*
 * zlib compression of packet payloads (RFC 4253 section 6.2): one deflate stream per direction
 * flushed at each packet, one inflate stream bounded by the packet limit. The packet codec owns
 * one of each once the transport switches compression on.
 */
#pragma once

#include <zlib.h>

#include <memory>

#include "ssh/base/bytes.h"

namespace ssh {

class Compressor {
public:
    Compressor();
    ~Compressor();
    Compressor(const Compressor &) = delete;
    Compressor &operator=(const Compressor &) = delete;
    bool ok() const { return ok_; }
    bool compress(ByteView in, SecretBytes &out);

private:
    z_stream z_{};
    bool ok_ = false;
};

class Decompressor {
public:
    Decompressor();
    ~Decompressor();
    Decompressor(const Decompressor &) = delete;
    Decompressor &operator=(const Decompressor &) = delete;
    bool ok() const { return ok_; }
    // False when the stream is broken or the payload would exceed limit bytes.
    bool decompress(ByteView in, SecretBytes &out, size_t limit);

private:
    z_stream z_{};
    bool ok_ = false;
};

} // namespace ssh
