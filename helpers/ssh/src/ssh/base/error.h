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
    none,
    connectionLost, // the socket closed or failed
    versionMismatch, // no SSH-2 identification from the peer
    protocol, // a malformed or unexpected message
    packetTooLarge, // a length beyond the packet limit
    macFailure, // a MAC or AEAD tag did not verify
    decompression, // the peer's compressed stream is broken or too large
    noCommonAlgorithm, // negotiation found no algorithm both sides accept
    kexFailed, // a key-exchange value was refused or a computation failed
    hostKeyInvalid, // the host key did not parse or its signature did not verify
    hostKeyChanged, // a re-exchange presented another host key
    hostKeyRejected, // the caller refused the host key
    peerDisconnected, // the peer sent SSH_MSG_DISCONNECT
    crypto, // libcrypto failed on its own (not the peer's doing)
    byApplication, // the caller ended the connection
    busy, // a write waits for a re-exchange and its queue is full: try later
};

std::string_view errorName(Error e);
// The SSH_DISCONNECT_* reason code sent for an error (0 when nothing is sent).
uint32_t disconnectReason(Error e);

} // namespace ssh
