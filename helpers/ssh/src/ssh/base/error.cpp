/*
 * Names of the library's error codes and the disconnect reason codes (RFC 4253 section 11.1)
 * that go with them.
 */
#include "ssh/base/error.h"

#include <array>

namespace ssh {
namespace {

struct ErrorRow {
    Error code;
    std::string_view name;
    uint32_t reason;
};

constexpr std::array<ErrorRow, 16> errors{{
    {Error::none, "no error", 0},
    {Error::connectionLost, "connection lost", 0},
    {Error::versionMismatch, "protocol version not supported", 8},
    {Error::protocol, "protocol error", 2},
    {Error::packetTooLarge, "packet too large", 2},
    {Error::macFailure, "incorrect MAC received on packet", 5},
    {Error::decompression, "decompression failed", 6},
    {Error::noCommonAlgorithm, "no common algorithm", 3},
    {Error::kexFailed, "key exchange failed", 3},
    {Error::hostKeyInvalid, "host key could not be verified", 9},
    {Error::hostKeyChanged, "host key changed during re-exchange", 9},
    {Error::hostKeyRejected, "host key refused", 9},
    {Error::peerDisconnected, "server closed the connection", 0},
    {Error::crypto, "cryptographic library failure", 11},
    {Error::byApplication, "disconnected by the application", 11},
    {Error::busy, "output queue full during key re-exchange", 0},
}};

const ErrorRow &row(Error e)
{
    for (const auto &r : errors)
        if (r.code == e)
            return r;
    return errors[0];
}

} // namespace

std::string_view errorName(Error e) { return row(e).name; }
uint32_t disconnectReason(Error e) { return row(e).reason; }

} // namespace ssh
