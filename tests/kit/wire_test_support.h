/*
 * Helpers of the event-channel tests: bytes written as spaced hexadecimal ("02 01 00 00"), a
 * frame around a payload, and a connected non-blocking socket pair closed at the end.
 */
#pragma once

#include "kit/channel/ssh_wire.h"

#include <cstdint>
#include <fcntl.h>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace kit_test {

using Bytes = std::vector<std::uint8_t>;

// "02 0a FF" -> {0x02, 0x0a, 0xff}; spaces and commas separate nothing but digits.
inline Bytes hexBytes(std::string_view hex)
{
    Bytes out;
    int high = -1;
    for (char c : hex) {
        int digit = (c >= '0' && c <= '9')   ? c - '0'
                    : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                             : -1;
        if (digit < 0)
            continue;
        if (high < 0) {
            high = digit;
        } else {
            out.push_back(static_cast<std::uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    if (high >= 0)
        throw std::invalid_argument("odd number of hexadecimal digits");
    return out;
}

inline std::string hexText(std::span<const std::uint8_t> bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::uint8_t b : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

inline Bytes operator+(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Bytes textBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

inline Bytes word(std::size_t value)
{
    auto n = static_cast<std::uint32_t>(value);
    return Bytes{std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)};
}

// A wire string: the 32-bit count, then the bytes.
inline Bytes wireString(std::string_view text) { return word(text.size()) + textBytes(text); }

inline Bytes framed(const Bytes &payload) { return word(payload.size()) + payload; }

// A connected stream socket pair, both ends non-blocking; ends still open are closed at the end.
struct SocketPair {
    int ends[2] = {-1, -1};

    SocketPair()
    {
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
            throw std::runtime_error("socketpair failed");
    }
    ~SocketPair()
    {
        for (int fd : ends)
            if (fd >= 0)
                close(fd);
    }
    // Hands an end to an owner that closes it.
    int release(int i)
    {
        int fd = ends[i];
        ends[i] = -1;
        return fd;
    }
};

} // namespace kit_test
