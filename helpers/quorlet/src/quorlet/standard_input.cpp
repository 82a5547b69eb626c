/*
 * Standard input (see standard_input.h): read in blocks until end of file, with the bound checked
 * before each block is kept.
 */
#include "quorlet/standard_input.h"

#include <openssl/crypto.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>

namespace quorlet {

StandardInput StandardInput::read(int fd)
{
    StandardInput in;
    std::array<uint8_t, 65536> block{};
    while (true) {
        ssize_t n = ::read(fd, block.data(), block.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            OPENSSL_cleanse(block.data(), block.size());
            throw std::runtime_error("cannot read standard input");
        }
        if (n == 0)
            break;
        if (in.bytes_.size() + size_t(n) > maxStandardInput) {
            OPENSSL_cleanse(block.data(), block.size());
            throw std::runtime_error("standard input holds more than 1 MiB");
        }
        in.bytes_.append({block.data(), size_t(n)});
    }
    OPENSSL_cleanse(block.data(), block.size());
    return in;
}

ssh::SecretBytes StandardInput::nextLine()
{
    ssh::ByteView rest = bytes_.view().subspan(at_);
    auto end = std::find(rest.begin(), rest.end(), uint8_t('\n'));
    size_t length = size_t(end - rest.begin());
    ssh::SecretBytes line(rest.first(length));
    at_ += length + (end == rest.end() ? 0 : 1);
    return line;
}

} // namespace quorlet
