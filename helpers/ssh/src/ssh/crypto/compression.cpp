/*
 * Deflate and inflate of packet payloads with zlib (see compression.h).
 */
#include "ssh/crypto/compression.h"

#include <openssl/crypto.h>

namespace ssh {

Compressor::Compressor() { ok_ = deflateInit(&z_, Z_DEFAULT_COMPRESSION) == Z_OK; }
Compressor::~Compressor()
{
    if (ok_)
        deflateEnd(&z_);
}

bool Compressor::compress(ByteView in, SecretBytes &out)
{
    out.clear();
    z_.next_in = const_cast<Bytef *>(in.data());
    z_.avail_in = static_cast<uInt>(in.size());
    uint8_t chunk[4096];
    do {
        z_.next_out = chunk;
        z_.avail_out = sizeof chunk;
        if (deflate(&z_, Z_PARTIAL_FLUSH) != Z_OK)
            return false;
        out.append(ByteView(chunk, sizeof chunk - z_.avail_out));
    } while (z_.avail_out == 0);
    OPENSSL_cleanse(chunk, sizeof chunk);
    return true;
}

Decompressor::Decompressor() { ok_ = inflateInit(&z_) == Z_OK; }
Decompressor::~Decompressor()
{
    if (ok_)
        inflateEnd(&z_);
}

bool Decompressor::decompress(ByteView in, SecretBytes &out, size_t limit)
{
    out.clear();
    z_.next_in = const_cast<Bytef *>(in.data());
    z_.avail_in = static_cast<uInt>(in.size());
    uint8_t chunk[4096];
    bool ok = true;
    while (ok) {
        z_.next_out = chunk;
        z_.avail_out = sizeof chunk;
        int rc = inflate(&z_, Z_SYNC_FLUSH);
        size_t produced = sizeof chunk - z_.avail_out;
        if (produced > limit - out.size())
            ok = false;
        else
            out.append(ByteView(chunk, produced));
        if (rc == Z_BUF_ERROR && z_.avail_in == 0)
            break; // all input consumed
        if (rc != Z_OK)
            ok = false;
        else if (z_.avail_in == 0 && z_.avail_out != 0)
            break;
    }
    OPENSSL_cleanse(chunk, sizeof chunk);
    return ok;
}

} // namespace ssh
