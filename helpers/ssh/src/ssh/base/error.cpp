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

constexpr std::array<ErrorRow, 16> kErrors{{
    {Error::None, "no error", 0},
    {Error::ConnectionLost, "connection lost", 0},
    {Error::VersionMismatch, "protocol version not supported", 8},
    {Error::Protocol, "protocol error", 2},
    {Error::PacketTooLarge, "packet too large", 2},
    {Error::MacFailure, "incorrect MAC received on packet", 5},
    {Error::Decompression, "decompression failed", 6},
    {Error::NoCommonAlgorithm, "no common algorithm", 3},
    {Error::KexFailed, "key exchange failed", 3},
    {Error::HostKeyInvalid, "host key could not be verified", 9},
    {Error::HostKeyChanged, "host key changed during re-exchange", 9},
    {Error::HostKeyRejected, "host key refused", 9},
    {Error::PeerDisconnected, "server closed the connection", 0},
    {Error::Crypto, "cryptographic library failure", 11},
    {Error::ByApplication, "disconnected by the application", 11},
    {Error::Busy, "output queue full during key re-exchange", 0},
}};

const ErrorRow &row(Error e)
{
    for (const auto &r : kErrors)
        if (r.code == e)
            return r;
    return kErrors[0];
}

} // namespace

std::string_view errorName(Error e) { return row(e).name; }
uint32_t disconnectReason(Error e) { return row(e).reason; }

} // namespace ssh
