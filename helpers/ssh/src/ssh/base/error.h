/*
 * The closed set of errors the library carries up as values, with the SSH disconnect reason
 * each one sends. Transport::fail (transport.cpp) is the one place that turns a code into a
 * disconnect, an event line and the end of the connection.
 */
#pragma once

#include <cstdint>
#include <string_view>

namespace ssh {

enum class Error : uint8_t {
    None,
    ConnectionLost, // the socket closed or failed
    VersionMismatch, // no SSH-2 identification from the peer
    Protocol, // a malformed or unexpected message
    PacketTooLarge, // a length beyond the packet limit
    MacFailure, // a MAC or AEAD tag did not verify
    Decompression, // the peer's compressed stream is broken or too large
    NoCommonAlgorithm, // negotiation found no algorithm both sides accept
    KexFailed, // a key-exchange value was refused or a computation failed
    HostKeyInvalid, // the host key did not parse or its signature did not verify
    HostKeyChanged, // a re-exchange presented another host key
    HostKeyRejected, // the caller refused the host key
    PeerDisconnected, // the peer sent SSH_MSG_DISCONNECT
    Crypto, // libcrypto failed on its own (not the peer's doing)
    ByApplication, // the caller ended the connection
    Busy, // a write waits for a re-exchange and its queue is full: try later
};

std::string_view errorName(Error e);
// The SSH_DISCONNECT_* reason code sent for an error (0 when nothing is sent).
uint32_t disconnectReason(Error e);

} // namespace ssh
